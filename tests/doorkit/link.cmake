kit_test(doorkit_link_test doorkit SOURCES link_socket_test.cpp link_pty_test.cpp LIBS doorkit util)

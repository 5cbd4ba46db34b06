kit_test(joinform_test joinform SOURCES joinform_test.cpp LIBS joinformlib testsupport)
kit_test(joinform_work_folder_test joinform SOURCES work_folder_test.cpp LIBS joinformlib testsupport)

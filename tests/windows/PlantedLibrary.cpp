// A library of no use but to be found, or not, by the library loader's tests.
extern "C" __declspec(dllexport) int PlantedEntry() { return 42; }

// automation_objects: a COM client that holds several "Veltrane.Application" objects of one
// program at once, which a script client cannot (each of its objects starts a program of its
// own, the class being single use): it asks for the class object once and makes every object
// from it.
//
//   automation_objects FOLDER ORDER
//
// ORDER names the objects by digits in the order they are released: "21" makes two and releases
// the second first, "0" makes none (it only asks for the class object). FOLDER (a Windows path)
// is where both sides leave their marks: this client writes "created" once it holds every object;
// for each object k it waits for "release-k", checks that every object it holds still answers a
// call, releases k, checks the rest again and writes "released-k". A call that fails ends it with
// status 1 and says which. Exit status 2 on a usage error.
#include <windows.h>
// After windows.h, which they need.
#include <oaidl.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring mark_path(const std::wstring& folder, const std::wstring& name) {
  return folder + L"\\" + name;
}

void mark(const std::wstring& folder, const std::wstring& name) {
  HANDLE file = CreateFileW(mark_path(folder, name).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Polls every 50 ms, for at most ten minutes (the test's own limit ends it sooner).
bool await_mark(const std::wstring& folder, const std::wstring& name) {
  for (int tries = 0; tries < 12000; ++tries) {
    if (GetFileAttributesW(mark_path(folder, name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

// A round trip to the program: answered only while it still serves its objects.
bool answers(IDispatch* object) {
  UINT count = 0;
  return SUCCEEDED(object->GetTypeInfoCount(&count)) && count == 1;
}

bool all_answer(const std::vector<IDispatch*>& objects, const char* when) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i] != nullptr && !answers(objects[i])) {
      std::fprintf(stderr, "automation_objects: object %zu did not answer %s\n", i + 1, when);
      return false;
    }
  }
  return true;
}

int run(const std::wstring& folder, const std::wstring& order) {
  CLSID class_id;
  if (FAILED(CLSIDFromProgID(L"Veltrane.Application", &class_id))) {
    std::fputs("automation_objects: Veltrane.Application is not registered\n", stderr);
    return 1;
  }
  IClassFactory* factory = nullptr;
  const HRESULT got = CoGetClassObject(class_id, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory));
  if (FAILED(got)) {
    std::fprintf(stderr, "automation_objects: no class object (0x%08lx)\n",
                 static_cast<unsigned long>(got));
    return 1;
  }
  const size_t count = order == L"0" ? 0 : order.size();
  std::vector<IDispatch*> objects(count, nullptr);
  for (IDispatch*& object : objects) {
    const HRESULT made =
        factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(made)) {
      std::fprintf(stderr, "automation_objects: CreateInstance failed (0x%08lx)\n",
                   static_cast<unsigned long>(made));
      return 1;
    }
  }
  factory->Release();
  mark(folder, L"created");
  for (size_t i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>(order[i] - L'1');
    if (index >= count || objects[index] == nullptr) {
      std::fputs("automation_objects: ORDER names each object once, by 1..9\n", stderr);
      return 2;
    }
    const std::wstring name(1, order[i]);
    if (!await_mark(folder, L"release-" + name)) return 1;
    if (!all_answer(objects, "before a release")) return 1;
    objects[index]->Release();
    objects[index] = nullptr;
    if (!all_answer(objects, "after a release")) return 1;
    mark(folder, L"released-" + name);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: automation_objects FOLDER ORDER\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  const int status = run(argv[1], argv[2]);
  CoUninitialize();
  return status;
}

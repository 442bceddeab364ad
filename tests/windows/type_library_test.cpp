// The type library embedded in veltrane.exe (resource TYPELIB 1, compiled from veltrane.idl)
// describes what the server's code answers: the same library, interface and class ids, an empty
// dispatch interface, and a creatable class whose default interface it is.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <oleauto.h>

#include "com_ids.h"

namespace {

// Loads the type library out of the built executable afresh for each test and reads it through
// `ITypeLib` and `ITypeInfo`, comparing what it finds with the ids from `com_ids.h`. The tests
// share only `library_`, which `SetUp` fills and `TearDown` releases.
class TypeLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // `REGKIND_NONE` loads the library without registering it, so the test leaves the registry
    // alone. The `L""` in front makes the joined path a wide literal.
    ASSERT_EQ(LoadTypeLibEx(L"" VELTRANE_EXE_PATH, REGKIND_NONE, &library_), S_OK);
  }
  void TearDown() override {
    // Runs even when an assertion in `SetUp` failed, so the pointer may still be null. The release
    // has to come before COM is shut down.
    if (library_ != nullptr) library_->Release();
    CoUninitialize();
  }
  ITypeLib* library_ = nullptr;
};

TEST_F(TypeLibraryTest, LibraryIsVeltraneOneZero) {
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(attributes->guid, kLibraryId));
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  EXPECT_EQ(attributes->lcid, 0x409u);
  // The attributes belong to the library and go back through the object that gave them; the name
  // below is the caller's to free.
  library_->ReleaseTLibAttr(attributes);
  BSTR name = nullptr;
  // Index -1 asks for the library's own name instead of one of its types'.
  ASSERT_EQ(library_->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"Veltrane");
  SysFreeString(name);
}

TEST_F(TypeLibraryTest, InterfaceIsAnEmptyDispatchInterface) {
  ITypeInfo* info = nullptr;
  ASSERT_EQ(library_->GetTypeInfoOfGuid(kInterfaceId, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  // No methods and no properties of its own.
  EXPECT_EQ(attributes->cFuncs, 0);
  EXPECT_EQ(attributes->cVars, 0);
  info->ReleaseTypeAttr(attributes);
  BSTR name = nullptr;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"IVeltrane");
  SysFreeString(name);
  info->Release();
}

TEST_F(TypeLibraryTest, ClassIsCreatableWithIVeltraneAsDefault) {
  ITypeInfo* info = nullptr;
  ASSERT_EQ(library_->GetTypeInfoOfGuid(kClassId, &info), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCANCREATE);
  // Exactly one interface, so index 0 below is the only one to look at.
  ASSERT_EQ(attributes->cImplTypes, 1);
  info->ReleaseTypeAttr(attributes);
  INT flags = 0;
  ASSERT_EQ(info->GetImplTypeFlags(0, &flags), S_OK);
  EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
  // The reference is a handle that means something only to `info`, which must therefore resolve it
  // into the interface's own type info.
  HREFTYPE reference = 0;
  ASSERT_EQ(info->GetRefTypeOfImplType(0, &reference), S_OK);
  ITypeInfo* default_interface = nullptr;
  ASSERT_EQ(info->GetRefTypeInfo(reference, &default_interface), S_OK);
  TYPEATTR* interface_attributes = nullptr;
  ASSERT_EQ(default_interface->GetTypeAttr(&interface_attributes), S_OK);
  EXPECT_TRUE(IsEqualGUID(interface_attributes->guid, kInterfaceId));
  default_interface->ReleaseTypeAttr(interface_attributes);
  default_interface->Release();
  info->Release();
}

}  // namespace

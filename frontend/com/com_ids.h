// The automation server's fixed identifiers: they must equal those in veltrane.idl (a test
// compares them with the type library embedded in the program).
#pragma once

#include <windows.h>

// {6A6428D5-F1B5-46C3-9D0F-4F9324DC0DA5}: the type library "Veltrane" 1.0.
inline constexpr GUID kLibraryId = {
    0x6a6428d5, 0xf1b5, 0x46c3, {0x9d, 0x0f, 0x4f, 0x93, 0x24, 0xdc, 0x0d, 0xa5}};
// {1F1108C7-BF46-4A38-B1E8-33DAD4DE30D9}: the dispatch interface IVeltrane.
inline constexpr GUID kInterfaceId = {
    0x1f1108c7, 0xbf46, 0x4a38, {0xb1, 0xe8, 0x33, 0xda, 0xd4, 0xde, 0x30, 0xd9}};
// {8CF2546C-279E-456B-863B-296F31A2BCD6}: the class Veltrane, made by the class factory.
inline constexpr GUID kClassId = {
    0x8cf2546c, 0x279e, 0x456b, {0x86, 0x3b, 0x29, 0x6f, 0x31, 0xa2, 0xbc, 0xd6}};

inline constexpr wchar_t kProgramId[] = L"Veltrane.Application";
inline constexpr wchar_t kClassName[] = L"Veltrane";

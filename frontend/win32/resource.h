// Identifiers of the window program's resources and controls; shared by the .rc and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDD_VELTRANE_DIALOG 102
#define IDD_FAILURE_DETAILS 103
#define IDR_MAINFRAME 128
#define IDC_PROGRESS 1000
#define IDC_STATUS 1001
#define IDC_DETAILS 1002
#define IDC_FAILURE_SUMMARY 1003
#define IDC_FAILURE_LIST 1004

// Strings.
#define IDP_OLE_INIT_FAILED 100
#define IDS_ABOUTBOX 101
#define IDS_DETAILS_ONLY_DAMAGE 102
// The portable code's texts, looked up by their English pattern (window_language.cpp).
#define IDS_CONVERSION_COMPLETE 200
#define IDS_ONE_FILE_FAILED 201
#define IDS_SOME_FILES_FAILED 202
#define IDS_BATCH_PLACE 203
#define IDS_NO_CONVERTER_MESSAGE 204
#define IDS_NO_OPUS_FILES 205
#define IDS_PASSED_OVER_NOT_FOUND 206
#define IDS_PASSED_OVER_NOT_REGULAR 207
#define IDS_PASSED_OVER_NOT_OPUS 208
#define IDS_PASSED_OVER_DANGLING 209
#define IDS_ONE_FILE_DAMAGED 210
#define IDS_SOME_FILES_DAMAGED 211
#define IDS_FAILED_AND_DAMAGED 212
#define IDS_PLACE_IN_BATCH 213
// The details' own lines: the passed-over reasons and the failures' reasons.
#define IDS_DETAIL_DAMAGE_LEFT_OUT 214
#define IDS_DETAIL_NOT_FOUND 215
#define IDS_DETAIL_NOT_REGULAR 216
#define IDS_DETAIL_NOT_OPUS 217
#define IDS_DETAIL_DANGLING 218
#define IDS_REASON_NOT_OGG_OPUS 219
#define IDS_REASON_NO_SUCH_FILE 220
#define IDS_REASON_DAMAGED_HEADER 221
#define IDS_REASON_DISK_FULL 222
#define IDS_REASON_INPUT_PERMISSION 223
#define IDS_REASON_INPUT_IS_FOLDER 224
#define IDS_REASON_INPUT_UNREADABLE 225
#define IDS_REASON_INPUT_UNREADABLE_WHY 226
#define IDS_REASON_OUTPUT_TOO_LARGE 227
#define IDS_REASON_OUTPUT_PERMISSION 228
#define IDS_REASON_READ_ONLY_DISK 229
#define IDS_REASON_OUTPUT_IS_FOLDER 230
#define IDS_REASON_OUTPUT_UNWRITABLE 231
#define IDS_REASON_OUTPUT_UNWRITABLE_WHY 232
#define IDS_REASON_NEWER_VERSION 233
#define IDS_REASON_CHANNEL_LAYOUT 234
#define IDS_REASON_DAMAGED_AUDIO 235
#define IDS_REASON_CHANNELS_CHANGE 236
#define IDS_REASON_OUTPUT_IS_INPUT 237
#define IDS_REASON_OUT_OF_MEMORY 238

// The system-menu command of the About item; its low four bits are clear, as the system's own
// command codes keep those bits for themselves.
#define IDM_ABOUTBOX 0x0010

// The type library, compiled from frontend/com/veltrane.idl.
#define IDR_TYPELIB 1

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

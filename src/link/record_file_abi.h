/* The handle layout of the record-file library named by "-outwriter".

   Shared by the record output writer and by any library written for it (the
   test library includes it too). Every handle the library returns is the
   address of a block of pointer-sized words: word 0 is non-zero while the
   handle is open; word k holds the function of slot k. Each function takes
   the handle's address first and returns a 32-bit status, 0 on success.
   Slots not listed are not used by the writer (the library may leave them 0). */
#ifndef KORVA_RECORD_FILE_ABI_H
#define KORVA_RECORD_FILE_ABI_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t rf_word;

/* Entry points of the library, looked up by name. */
typedef int32_t (*rf_open_a_fn)(const char* path, int32_t mode, const int32_t* options, void** out_file);
typedef int32_t (*rf_open_w_fn)(const wchar_t* path, int32_t mode, const int32_t* options, void** out_file);
#define RF_OPEN_A_NAME "OpenRecordFileHandleA"
#define RF_OPEN_W_NAME "OpenRecordFileHandleW"

/* The open of the writer: mode 3, and an options record of three words. */
#define RF_OPEN_MODE 3
#define RF_OPTION_COUNT 3

/* Element and attribute types. */
#define RF_TYPE_TEXT 0x80 /* zero-terminated text */
#define RF_TYPE_REAL 0x21 /* 64-bit IEEE real, 8 bytes */

/* Words per handle block (slots 0 to 15). */
#define RF_HANDLE_WORDS 16

/* File handle. */
#define RF_FILE_CREATE_DATASET 7 /* (h, int32 id, void** out_dataset) */
#define RF_FILE_ROOT_RECORD 8    /* (h, void** out_record) */
#define RF_FILE_CLOSE 9          /* (h) */
typedef int32_t (*rf_file_create_dataset_fn)(void* h, int32_t id, void** out);
typedef int32_t (*rf_file_root_record_fn)(void* h, void** out);
typedef int32_t (*rf_close_fn)(void* h); /* every close and release slot */

/* Record handle (a trace is a record too). */
#define RF_REC_ATTRIBUTES 2   /* (h, void** out_writer) */
#define RF_REC_CHILD_COUNT 3  /* (h, int32* out_count) */
#define RF_REC_CHILD_AT 4     /* (h, int32 index, void** out_record) */
#define RF_REC_FIND_CHILD 5   /* (h, int32 id, void** out_record); 0 = found */
#define RF_REC_CREATE_CHILD 6 /* (h, int32 id, void** out_record) */
#define RF_REC_CREATE_TRACE 7 /* (h, int32 id, void** out_trace) */
#define RF_REC_RELEASE 9      /* (h) */
typedef int32_t (*rf_get_handle_fn)(void* h, void** out);
typedef int32_t (*rf_rec_child_count_fn)(void* h, int32_t* out);
typedef int32_t (*rf_rec_by_int_fn)(void* h, int32_t key, void** out);

/* Data-set handle. */
#define RF_DS_OPEN_STREAM 5 /* (h, void* trace, void** out_stream): the trace's stream in this data set */
#define RF_DS_NEW_STREAM 6  /* (h, void* trace, int32 type, int32 0, void** out_stream) */
#define RF_DS_CLOSE 7       /* (h) */
typedef int32_t (*rf_ds_open_stream_fn)(void* h, void* trace, void** out);
typedef int32_t (*rf_ds_new_stream_fn)(void* h, void* trace, int32_t type, int32_t zero, void** out);

/* Stream handle. The stream's header attributes are set through its
   attribute writer; the writer names a value stream's time domain in the
   header attribute "TimeDomain" (the "DataName" of the domain stream in the
   same data set), which is what slot 4 follows. */
#define RF_STREAM_ATTRIBUTES 3 /* (h, void** out_writer) */
#define RF_STREAM_DOMAIN 4     /* (h, void** out_stream) */
#define RF_STREAM_BOUND 7      /* (h, void* dataset, int32* out_flag); non-zero = already bound */
#define RF_STREAM_APPEND 10    /* (h, const void* value, int32 8, int32 0, int32 type) */
#define RF_STREAM_RELEASE 15   /* (h) */
typedef int32_t (*rf_stream_bound_fn)(void* h, void* dataset, int32_t* out_flag);
typedef int32_t (*rf_stream_append_fn)(void* h, const void* value, int32_t size, int32_t zero, int32_t type);

/* Attribute writer. */
#define RF_ATTR_GET 5     /* (h, const char* name, void* buffer, int32 size, int32 0, int32 type) */
#define RF_ATTR_SET 7     /* (h, const char* name, const void* value, int32 length, int32 0, int32 type) */
#define RF_ATTR_RELEASE 9 /* (h) */
typedef int32_t (*rf_attr_get_fn)(void* h, const char* name, void* buffer, int32_t size, int32_t zero, int32_t type);
typedef int32_t (*rf_attr_set_fn)(void* h, const char* name, const void* value, int32_t length, int32_t zero,
                                  int32_t type);

#ifdef __cplusplus
}
#endif

#endif

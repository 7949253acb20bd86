/* A record-file library for the record output tests: the two open entry
   points and every slot the writer uses, over an in-memory tree of records,
   traces and data sets. At close the whole file is written as plain text,
   one item a line, for the tests to read:
     record <path> <record|trace>        path: "/" for the root, "/<id>/<id>..."
     attr <path> <name>=<value>
     dataset <id>
     stream <path>                       the trace's stream in the data set above
     header <path> <name>=<value>
     values <path> <count> <v1> <v2> ... (17 significant digits)
   Built a second time without "OpenRecordFileHandleW". */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "link/record_file_abi.h"

#define NAME_MAX_ 64
#define TEXT_MAX_ 512

typedef struct {
  char name[NAME_MAX_];
  int32_t type;
  char text[TEXT_MAX_];
  double real;
} attr_t;

typedef struct {
  attr_t* a;
  int n, cap;
} attrs_t;

typedef struct node {
  int32_t id;
  int is_trace;
  struct node* parent;
  struct node** kids;
  int nkids, cap;
  attrs_t attrs;
} node_t;

typedef struct {
  node_t* trace;
  attrs_t header;
  double* v;
  int n, cap;
} stream_t;

typedef struct {
  int32_t id;
  int closed;
  stream_t** s;
  int n, cap;
} dataset_t;

typedef struct {
  FILE* out;
  node_t* root;
  dataset_t** ds;
  int nds, capds;
} file_t;

enum { K_FILE, K_REC, K_DS, K_STREAM, K_ATTR_REC, K_ATTR_STREAM };

typedef struct {
  rf_word w[RF_HANDLE_WORDS];
  int kind;
  file_t* file;
  void* obj;     /* node_t, dataset_t or stream_t */
  dataset_t* ds; /* a stream's data set */
} handle_t;

static void* grow(void* p, int* cap, int need, size_t size) {
  if (need <= *cap) return p;
  int c = *cap == 0 ? 8 : *cap * 2;
  while (c < need) c *= 2;
  *cap = c;
  return realloc(p, (size_t)c * size);
}

static handle_t* new_handle(int kind, file_t* f, void* obj);

/* ------------------------------------------------------------ attributes */

static attr_t* find_attr(attrs_t* s, const char* name) {
  for (int i = 0; i < s->n; ++i)
    if (strcmp(s->a[i].name, name) == 0) return &s->a[i];
  return NULL;
}

static int32_t attr_set(void* h, const char* name, const void* value, int32_t length, int32_t zero, int32_t type) {
  handle_t* ha = (handle_t*)h;
  (void)zero;
  attrs_t* s = ha->kind == K_ATTR_REC ? &((node_t*)ha->obj)->attrs : &((stream_t*)ha->obj)->header;
  if (name == NULL || value == NULL || strlen(name) >= NAME_MAX_) return 1;
  attr_t* a = find_attr(s, name);
  if (a == NULL) {
    s->a = (attr_t*)grow(s->a, &s->cap, s->n + 1, sizeof(attr_t));
    a = &s->a[s->n++];
    memset(a, 0, sizeof *a);
    strcpy(a->name, name);
  }
  a->type = type;
  if (type == RF_TYPE_TEXT) {
    int32_t n = length < 0 ? 0 : (length >= TEXT_MAX_ ? TEXT_MAX_ - 1 : length);
    memcpy(a->text, value, (size_t)n);
    a->text[n] = 0;
  } else if (type == RF_TYPE_REAL && length == 8) {
    memcpy(&a->real, value, 8);
  } else {
    return 2;
  }
  return 0;
}

static int32_t attr_get(void* h, const char* name, void* buffer, int32_t size, int32_t zero, int32_t type) {
  handle_t* ha = (handle_t*)h;
  (void)zero;
  attrs_t* s = ha->kind == K_ATTR_REC ? &((node_t*)ha->obj)->attrs : &((stream_t*)ha->obj)->header;
  attr_t* a = find_attr(s, name);
  if (a == NULL || a->type != type || size <= 0) return 1;
  if (type == RF_TYPE_TEXT) {
    strncpy((char*)buffer, a->text, (size_t)size - 1);
    ((char*)buffer)[size - 1] = 0;
  } else {
    if (size < 8) return 2;
    memcpy(buffer, &a->real, 8);
  }
  return 0;
}

static int32_t release(void* h) {
  free(h);
  return 0;
}

/* --------------------------------------------------------------- records */

static int32_t rec_attributes(void* h, void** out) {
  handle_t* r = (handle_t*)h;
  *out = new_handle(K_ATTR_REC, r->file, r->obj);
  return 0;
}
static int32_t rec_child_count(void* h, int32_t* out) {
  *out = ((node_t*)((handle_t*)h)->obj)->nkids;
  return 0;
}
static int32_t rec_child_at(void* h, int32_t i, void** out) {
  node_t* n = (node_t*)((handle_t*)h)->obj;
  if (i < 0 || i >= n->nkids) return 1;
  *out = new_handle(K_REC, ((handle_t*)h)->file, n->kids[i]);
  return 0;
}
static int32_t rec_find_child(void* h, int32_t id, void** out) {
  node_t* n = (node_t*)((handle_t*)h)->obj;
  for (int i = 0; i < n->nkids; ++i)
    if (!n->kids[i]->is_trace && n->kids[i]->id == id) {
      *out = new_handle(K_REC, ((handle_t*)h)->file, n->kids[i]);
      return 0;
    }
  return 1;
}
static int32_t add_child(void* h, int32_t id, int is_trace, void** out) {
  node_t* p = (node_t*)((handle_t*)h)->obj;
  node_t* c = (node_t*)calloc(1, sizeof(node_t));
  c->id = id;
  c->is_trace = is_trace;
  c->parent = p;
  p->kids = (node_t**)grow(p->kids, &p->cap, p->nkids + 1, sizeof(node_t*));
  p->kids[p->nkids++] = c;
  *out = new_handle(K_REC, ((handle_t*)h)->file, c);
  return 0;
}
static int32_t rec_create_child(void* h, int32_t id, void** out) { return add_child(h, id, 0, out); }
static int32_t rec_create_trace(void* h, int32_t id, void** out) { return add_child(h, id, 1, out); }

/* ------------------------------------------------------------- data sets */

static stream_t* stream_of(dataset_t* d, node_t* trace) {
  for (int i = 0; i < d->n; ++i)
    if (d->s[i]->trace == trace) return d->s[i];
  return NULL;
}
static int32_t ds_open_stream(void* h, void* trace, void** out) {
  handle_t* d = (handle_t*)h;
  handle_t* t = (handle_t*)trace;
  if (t == NULL || t->kind != K_REC) return 1;
  stream_t* s = stream_of((dataset_t*)d->obj, (node_t*)t->obj);
  if (s == NULL) return 1;
  handle_t* sh = new_handle(K_STREAM, d->file, s);
  sh->ds = (dataset_t*)d->obj;
  *out = sh;
  return 0;
}
static int32_t ds_new_stream(void* h, void* trace, int32_t type, int32_t zero, void** out) {
  handle_t* d = (handle_t*)h;
  handle_t* t = (handle_t*)trace;
  dataset_t* ds = (dataset_t*)d->obj;
  (void)zero;
  if (t == NULL || t->kind != K_REC || !((node_t*)t->obj)->is_trace || type != RF_TYPE_REAL || ds->closed) return 1;
  stream_t* s = stream_of(ds, (node_t*)t->obj);
  if (s == NULL) {
    s = (stream_t*)calloc(1, sizeof(stream_t));
    s->trace = (node_t*)t->obj;
    ds->s = (stream_t**)grow(ds->s, &ds->cap, ds->n + 1, sizeof(stream_t*));
    ds->s[ds->n++] = s;
  }
  handle_t* sh = new_handle(K_STREAM, d->file, s);
  sh->ds = ds;
  *out = sh;
  return 0;
}
static int32_t ds_close(void* h) {
  ((dataset_t*)((handle_t*)h)->obj)->closed = 1;
  free(h);
  return 0;
}

/* --------------------------------------------------------------- streams */

static int32_t stream_attributes(void* h, void** out) {
  handle_t* s = (handle_t*)h;
  *out = new_handle(K_ATTR_STREAM, s->file, s->obj);
  return 0;
}
static int32_t stream_domain(void* h, void** out) {
  handle_t* sh = (handle_t*)h;
  attr_t* td = find_attr(&((stream_t*)sh->obj)->header, "TimeDomain");
  if (td == NULL) return 1;
  for (int i = 0; i < sh->ds->n; ++i) {
    attr_t* dn = find_attr(&sh->ds->s[i]->header, "DataName");
    attr_t* nm = find_attr(&sh->ds->s[i]->header, "Name");
    if (dn != NULL && nm != NULL && strcmp(nm->text, "Domain") == 0 && strcmp(dn->text, td->text) == 0) {
      handle_t* d = new_handle(K_STREAM, sh->file, sh->ds->s[i]);
      d->ds = sh->ds;
      *out = d;
      return 0;
    }
  }
  return 1;
}
static int32_t stream_bound(void* h, void* dataset, int32_t* flag) {
  handle_t* d = (handle_t*)dataset;
  if (d == NULL || d->kind != K_DS) return 1;
  *flag = ((handle_t*)h)->ds == (dataset_t*)d->obj ? 1 : 0;
  return 0;
}
static int32_t stream_append(void* h, const void* value, int32_t size, int32_t zero, int32_t type) {
  handle_t* sh = (handle_t*)h;
  stream_t* s = (stream_t*)sh->obj;
  (void)zero;
  if (size != 8 || type != RF_TYPE_REAL || sh->ds->closed) return 1;
  s->v = (double*)grow(s->v, &s->cap, s->n + 1, sizeof(double));
  memcpy(&s->v[s->n++], value, 8);
  return 0;
}

/* ----------------------------------------------------------------- files */

static int32_t file_create_dataset(void* h, int32_t id, void** out) {
  handle_t* fh = (handle_t*)h;
  file_t* f = fh->file;
  dataset_t* d = (dataset_t*)calloc(1, sizeof(dataset_t));
  d->id = id;
  f->ds = (dataset_t**)grow(f->ds, &f->capds, f->nds + 1, sizeof(dataset_t*));
  f->ds[f->nds++] = d;
  *out = new_handle(K_DS, f, d);
  return 0;
}
static int32_t file_root(void* h, void** out) {
  handle_t* fh = (handle_t*)h;
  *out = new_handle(K_REC, fh->file, fh->file->root);
  return 0;
}

static void path_of(const node_t* n, char* buf, size_t size) {
  int32_t ids[256];
  int depth = 0;
  for (const node_t* k = n; k->parent != NULL && depth < 256; k = k->parent) ids[depth++] = k->id;
  size_t used = 0;
  buf[0] = 0;
  if (depth == 0) snprintf(buf, size, "/");
  for (int i = depth - 1; i >= 0 && used < size; --i) {
    int w = snprintf(buf + used, size - used, "/%d", (int)ids[i]);
    if (w < 0) break;
    used += (size_t)w;
  }
}

static void write_attrs(FILE* o, const char* tag, const char* path, const attrs_t* s) {
  for (int i = 0; i < s->n; ++i) {
    if (s->a[i].type == RF_TYPE_TEXT)
      fprintf(o, "%s %s %s=%s\n", tag, path, s->a[i].name, s->a[i].text);
    else
      fprintf(o, "%s %s %s=%.17g\n", tag, path, s->a[i].name, s->a[i].real);
  }
}

static void write_node(FILE* o, const node_t* n) {
  char path[1024];
  path_of(n, path, sizeof path);
  fprintf(o, "record %s %s\n", path, n->is_trace ? "trace" : "record");
  write_attrs(o, "attr", path, &n->attrs);
  for (int i = 0; i < n->nkids; ++i) write_node(o, n->kids[i]);
}

static void free_node(node_t* n) {
  for (int i = 0; i < n->nkids; ++i) free_node(n->kids[i]);
  free(n->kids);
  free(n->attrs.a);
  free(n);
}

static int32_t file_close(void* h) {
  handle_t* fh = (handle_t*)h;
  file_t* f = fh->file;
  write_node(f->out, f->root);
  for (int k = 0; k < f->nds; ++k) {
    dataset_t* d = f->ds[k];
    fprintf(f->out, "dataset %d\n", (int)d->id);
    for (int i = 0; i < d->n; ++i) {
      stream_t* s = d->s[i];
      char path[1024];
      path_of(s->trace, path, sizeof path);
      fprintf(f->out, "stream %s\n", path);
      write_attrs(f->out, "header", path, &s->header);
      fprintf(f->out, "values %s %d", path, s->n);
      for (int j = 0; j < s->n; ++j) fprintf(f->out, " %.17g", s->v[j]);
      fprintf(f->out, "\n");
      free(s->header.a);
      free(s->v);
      free(s);
    }
    free(d->s);
    free(d);
  }
  free(f->ds);
  fclose(f->out);
  free_node(f->root);
  free(f);
  free(h);
  return 0;
}

static handle_t* new_handle(int kind, file_t* f, void* obj) {
  handle_t* h = (handle_t*)calloc(1, sizeof(handle_t));
  h->w[0] = 1;
  h->kind = kind;
  h->file = f;
  h->obj = obj;
  switch (kind) {
    case K_FILE:
      h->w[RF_FILE_CREATE_DATASET] = (rf_word)&file_create_dataset;
      h->w[RF_FILE_ROOT_RECORD] = (rf_word)&file_root;
      h->w[RF_FILE_CLOSE] = (rf_word)&file_close;
      break;
    case K_REC:
      h->w[RF_REC_ATTRIBUTES] = (rf_word)&rec_attributes;
      h->w[RF_REC_CHILD_COUNT] = (rf_word)&rec_child_count;
      h->w[RF_REC_CHILD_AT] = (rf_word)&rec_child_at;
      h->w[RF_REC_FIND_CHILD] = (rf_word)&rec_find_child;
      h->w[RF_REC_CREATE_CHILD] = (rf_word)&rec_create_child;
      h->w[RF_REC_CREATE_TRACE] = (rf_word)&rec_create_trace;
      h->w[RF_REC_RELEASE] = (rf_word)&release;
      break;
    case K_DS:
      h->w[RF_DS_OPEN_STREAM] = (rf_word)&ds_open_stream;
      h->w[RF_DS_NEW_STREAM] = (rf_word)&ds_new_stream;
      h->w[RF_DS_CLOSE] = (rf_word)&ds_close;
      break;
    case K_STREAM:
      h->w[RF_STREAM_ATTRIBUTES] = (rf_word)&stream_attributes;
      h->w[RF_STREAM_DOMAIN] = (rf_word)&stream_domain;
      h->w[RF_STREAM_BOUND] = (rf_word)&stream_bound;
      h->w[RF_STREAM_APPEND] = (rf_word)&stream_append;
      h->w[RF_STREAM_RELEASE] = (rf_word)&release;
      break;
    default:
      h->w[RF_ATTR_GET] = (rf_word)&attr_get;
      h->w[RF_ATTR_SET] = (rf_word)&attr_set;
      h->w[RF_ATTR_RELEASE] = (rf_word)&release;
      break;
  }
  return h;
}

int32_t OpenRecordFileHandleA(const char* path, int32_t mode, const int32_t* options, void** out_file) {
  if (path == NULL || out_file == NULL || mode != RF_OPEN_MODE || options == NULL || options[0] != 1 ||
      options[1] != 11 || options[2] != 13)
    return 1;
  FILE* o = fopen(path, "w");
  if (o == NULL) return 2;
  file_t* f = (file_t*)calloc(1, sizeof(file_t));
  f->out = o;
  f->root = (node_t*)calloc(1, sizeof(node_t));
  f->root->id = -1;
  *out_file = new_handle(K_FILE, f, NULL);
  return 0;
}

#ifndef TEST_RECORD_LIB_NO_WIDE
int32_t OpenRecordFileHandleW(const wchar_t* path, int32_t mode, const int32_t* options, void** out_file) {
  char narrow[4096];
  if (path == NULL || wcstombs(narrow, path, sizeof narrow) >= sizeof narrow) return 1;
  return OpenRecordFileHandleA(narrow, mode, options, out_file);
}
#endif

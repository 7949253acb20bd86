/* A transport library for the link tests: the eleven entry points over
   in-memory message queues. The server endpoint's outgoing messages are kept
   for the test to take; the test puts incoming messages in. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define QMAX 64
#define MMAX 65536

typedef struct {
  unsigned char data[QMAX][MMAX];
  int64_t size[QMAX];
  int head, count;
} queue_t;

static queue_t inbox, outbox;
static char init_args[16][256];
static int64_t init_count = -1;
static int finalized = 0;

static int push(queue_t* q, const void* p, int64_t n) {
  if (q->count >= QMAX || n > MMAX || n < 0) return -1;
  int slot = (q->head + q->count) % QMAX;
  memcpy(q->data[slot], p, (size_t)n);
  q->size[slot] = n;
  q->count++;
  return 0;
}

static int64_t pop(queue_t* q, void* buf, int64_t cap) {
  if (q->count == 0) return -1;
  int64_t n = q->size[q->head];
  memcpy(buf, q->data[q->head], (size_t)(n < cap ? n : cap));
  q->head = (q->head + 1) % QMAX;
  q->count--;
  return n;
}

int64_t Communication_Initialize(int64_t argc, const char** argv) {
  init_count = argc;
  for (int64_t k = 0; k < argc && k < 16; ++k) {
    strncpy(init_args[k], argv[k], 255);
    init_args[k][255] = 0;
  }
  return 0;
}
int64_t Communication_Finalize(int64_t a, int64_t b) {
  (void)a;
  (void)b;
  finalized = 1;
  return 0;
}
int64_t Communication_send_server(int32_t h, void* bytes, int64_t len, int32_t flag) {
  (void)h;
  (void)flag;
  return push(&outbox, bytes, len) == 0 ? len : -1;
}
int64_t Communication_recv_server(int32_t h, void* buf, int64_t cap, int32_t flag) {
  (void)h;
  (void)flag;
  return pop(&inbox, buf, cap);
}
int64_t Communication_peek_server(int32_t h, void* buf, int64_t len, int32_t flag) {
  (void)h;
  (void)buf;
  (void)len;
  (void)flag;
  return inbox.count == 0 ? -1 : inbox.size[inbox.head];
}
int64_t Communication_send_client(int32_t h, void* b, int64_t l, int32_t f) { (void)h; (void)b; (void)f; return l; }
int64_t Communication_recv_client(int32_t h, void* b, int64_t c, int32_t f) { (void)h; (void)b; (void)c; (void)f; return -1; }
int64_t Communication_peek_client(int32_t h, void* b, int64_t l, int32_t f) { (void)h; (void)b; (void)l; (void)f; return -1; }
int64_t Communication_send_other(int32_t h, void* b, int64_t l, int32_t f) { (void)h; (void)b; (void)f; return l; }
int64_t Communication_recv_other(int32_t h, void* b, int64_t c, int32_t f) { (void)h; (void)b; (void)c; (void)f; return -1; }
#ifndef TEST_TRANSPORT_OMIT_ONE
int64_t Communication_peek_other(int32_t h, void* b, int64_t l, int32_t f) { (void)h; (void)b; (void)l; (void)f; return -1; }
#endif

/* Test controls. */
int test_transport_push(const void* p, int64_t n) { return push(&inbox, p, n); }
int64_t test_transport_pop(void* buf, int64_t cap) { return pop(&outbox, buf, cap); }
int64_t test_transport_init_count(void) { return init_count; }
const char* test_transport_init_arg(int k) { return (k >= 0 && k < 16) ? init_args[k] : ""; }
int test_transport_finalized(void) { return finalized; }

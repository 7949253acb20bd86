/* A transport library for the link tests: the eleven entry points over
   in-memory message queues. The server endpoint's outgoing messages are kept
   for the test to take; the test puts incoming messages in. The client
   calls join pairs of handles: a message sent on a handle arrives on its
   partner (test_transport_join; a handle not joined is its own partner). */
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
#define HMAX 8
#define CQMAX 16
#define CMMAX 4096

typedef struct {
  unsigned char data[CQMAX][CMMAX];
  int64_t size[CQMAX];
  int head, count;
} client_queue_t;

static client_queue_t client_in[HMAX];
static int partner[HMAX] = {0, 1, 2, 3, 4, 5, 6, 7};
static int64_t client_sent = 0;

int64_t Communication_send_client(int32_t h, void* b, int64_t l, int32_t f) {
  (void)f;
  if (h < 0 || h >= HMAX || l < 0 || l > CMMAX) return -1;
  client_queue_t* q = &client_in[partner[h]];
  if (q->count >= CQMAX) return -1;
  int slot = (q->head + q->count) % CQMAX;
  memcpy(q->data[slot], b, (size_t)l);
  q->size[slot] = l;
  q->count++;
  client_sent++;
  return l;
}
int64_t Communication_recv_client(int32_t h, void* b, int64_t c, int32_t f) {
  (void)f;
  if (h < 0 || h >= HMAX) return -1;
  client_queue_t* q = &client_in[h];
  if (q->count == 0) return -1;
  int64_t n = q->size[q->head];
  memcpy(b, q->data[q->head], (size_t)(n < c ? n : c));
  q->head = (q->head + 1) % CQMAX;
  q->count--;
  return n;
}
int64_t Communication_peek_client(int32_t h, void* b, int64_t l, int32_t f) {
  (void)b;
  (void)l;
  (void)f;
  if (h < 0 || h >= HMAX) return -1;
  client_queue_t* q = &client_in[h];
  return q->count == 0 ? -1 : q->size[q->head];
}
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
void test_transport_join(int a, int b) {
  if (a < 0 || a >= HMAX || b < 0 || b >= HMAX) return;
  partner[a] = b;
  partner[b] = a;
}
int test_transport_client_push(int h, const void* p, int64_t n) {
  if (h < 0 || h >= HMAX || n < 0 || n > CMMAX) return -1;
  client_queue_t* q = &client_in[h];
  if (q->count >= CQMAX) return -1;
  int slot = (q->head + q->count) % CQMAX;
  memcpy(q->data[slot], p, (size_t)n);
  q->size[slot] = n;
  q->count++;
  return 0;
}
int64_t test_transport_client_pop(int h, void* buf, int64_t cap) { return Communication_recv_client(h, buf, cap, 0); }
int64_t test_transport_client_sent(void) { return client_sent; }
void test_transport_client_reset(void) {
  for (int k = 0; k < HMAX; ++k) {
    client_in[k].head = client_in[k].count = 0;
    partner[k] = k;
  }
  client_sent = 0;
}

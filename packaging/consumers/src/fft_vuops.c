/* A C program against the installed vornfft-double and vuops: a complex, a real and a cached
 * transform, and blocks from the lock-free allocator passed through a lock-free stack. */
#include <stdio.h>
#include <stdlib.h>

#include <vornfft.h>
#include <vuops.h>

/* Three decimals, without a negative zero, so that the output is the same on every machine. */
static double tidy(double value) {
    double scaled = value * 1000.0;
    long long rounded = (long long)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return (double)rounded / 1000.0 + 0.0;
}

static int complex_transform(void) {
    const vorn_fft_complex in[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    vorn_fft_complex out[4];
    vorn_fft_plan *plan = vorn_fft_alloc(4, 0, NULL, NULL);
    if (plan == NULL) return 1;
    vorn_fft(plan, in, out);
    for (int k = 0; k < 4; ++k)
        printf("fft[%d] = %.3f %+.3fi\n", k, tidy(out[k].re), tidy(out[k].im));
    free(plan);
    return 0;
}

static int real_transform_in_caller_buffer(void) {
    const double time[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    vorn_fft_complex freq[5];
    uint32_t need = 0;
    /* A size query first, then the plan in a buffer of that size. */
    if (vorn_fftr_alloc(8, 0, NULL, &need) != NULL || need == 0) return 1;
    double *buffer = malloc(need);
    uint32_t size = need;
    vorn_fftr_plan *plan = vorn_fftr_alloc(8, 0, buffer, &size);
    if (plan == NULL) {
        free(buffer);
        return 1;
    }
    vorn_fftr(plan, time, freq);
    for (int k = 0; k < 5; ++k)
        printf("fftr[%d] = %.3f %+.3fi\n", k, tidy(freq[k].re), tidy(freq[k].im));
    free(buffer);
    return 0;
}

static void cached_round_trip(void) {
    vorn_fft_complex data[6] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}};
    vfc_fft(6, data, data);
    vfc_ifft(6, data, data);
    vfc_cleanup();
    printf("cached round trip / 6 = %.3f %+.3fi ... %.3f %+.3fi\n", tidy(data[0].re / 6),
           tidy(data[0].im / 6), tidy(data[5].re / 6), tidy(data[5].im / 6));
    printf("next fast size after 97 = %d\n", (int)vorn_fft_next_fast_size(97));
}

/* A block on the stack keeps its link word first and its payload after it. */
typedef struct node {
    void *link;
    int value;
} node;

static int allocator_and_stack(void) {
    static VU_stack_anchor stack; /* zero-filled: an empty stack */
    for (int i = 1; i <= 3; ++i) {
        node *n = VU_malloc(sizeof(node));
        if (n == NULL) return 1;
        n->value = i;
        VU_stack_push_release(&stack, &n->link);
    }
    printf("vuops popped:");
    void *link;
    while ((link = VU_stack_pop_acquire(&stack)) != NULL) {
        node *n = (node *)link;
        printf(" %d", n->value);
        VU_free(n);
    }
    printf("\nvuops lock free = %d\n", VU_stack_is_lock_free());
    return 0;
}

int main(void) {
    if (complex_transform() != 0 || real_transform_in_caller_buffer() != 0) {
        fprintf(stderr, "fft_vuops: no plan\n");
        return 1;
    }
    cached_round_trip();
    if (allocator_and_stack() != 0) {
        fprintf(stderr, "fft_vuops: no block\n");
        return 1;
    }
    return 0;
}

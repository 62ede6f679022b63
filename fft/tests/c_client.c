/* A C program using the library through its header: plan, transform, real transform, release.
 * Exits with 0 when the results are right. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "vornfft.h"

int main(void) {
    int failures = 0;
    int k;
    vorn_fft_complex in[8] = {{0.0, 0.0}};
    vorn_fft_complex out[8];
    double samples[8] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    vorn_fft_complex bins[5];
    uint32_t need = 0;
    vorn_fft_plan *plan = vorn_fft_alloc(8, 0, NULL, NULL);
    vorn_fftr_plan *real_plan = vorn_fftr_alloc(8, 0, NULL, NULL);
    if (plan == NULL || real_plan == NULL) return 1;

    /* A unit impulse transforms to 1 in every bin. The butterflies only add zeros to it, so the
       check below can be exact. */
    in[0].re = 1.0;
    vorn_fft(plan, in, out);
    for (k = 0; k < 8; ++k) {
        if (out[k].re != 1.0 || out[k].im != 0.0) ++failures;
    }
    vorn_fftr(real_plan, samples, bins);
    for (k = 0; k < 5; ++k) {
        if (fabs(bins[k].re - 1.0) > 1e-15 || fabs(bins[k].im) > 1e-15) ++failures;
    }
    /* A null block with a size pointer asks for the size only: the result is null and need is
       filled in before the right-hand test reads it. */
    if (vorn_fft_alloc(1024, 0, NULL, &need) != NULL || need != 16648u) ++failures;
    /* 97 is prime, 98 contains 7 and 99 contains 11; 100 = 2*2*5*5 is the first with only factors
       2, 3 and 5. */
    if (vorn_fft_next_fast_size(97) != 100) ++failures;
    vorn_fft_cleanup();
    free(real_plan);
    free(plan);
    if (failures != 0) fprintf(stderr, "c_client: %d failures\n", failures);
    return failures == 0 ? 0 : 1;
}

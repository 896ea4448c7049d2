/* Watches a running program from outside, loaded with LD_PRELOAD by scripts/bench_program.sh; the program
 * itself is not changed. Writes one line per event to the file named by VELLOMAR_PROBE_OUT:
 *   swap <wall clock ns> <largest indexed draw of the frame, in indices> <vertices it reaches>
 *                                                                          on every buffer swap
 *   plan <ns spent> <main or background>                                   on every FFTW plan made
 * The wall clock lets the script measure from the moment it started the program; the largest indexed
 * draw of a frame is the mesh (the overlay and the panel draw without indices). A mesh drawn whole tells
 * its size by both figures; one of which only the appended part is drawn, by the vertices its range
 * reaches (the end of the glDrawRangeElements range, plus one); a frame that draws none of it writes 0. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

typedef unsigned int GLenum;
typedef int GLsizei;
typedef int GLint;
typedef unsigned int GLuint;
typedef struct GLFWwindow GLFWwindow;
typedef void (*ProcAddress)(void);

static FILE* out;
static long largestDraw;
static long verticesReached;

static long long nowNs(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        fprintf(stderr, "frame_probe: no %s\n", name);
        abort();
    }
    return f;
}

__attribute__((constructor)) static void openOutput(void) {
    const char* path = getenv("VELLOMAR_PROBE_OUT");
    out = path ? fopen(path, "w") : NULL;
    if (out) setvbuf(out, NULL, _IOLBF, 0);
}

static void noteDraw(long count) {
    if (count > largestDraw) largestDraw = count;
}

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*real)(GLFWwindow*);
    if (!real) real = (void (*)(GLFWwindow*))next("glfwSwapBuffers");
    real(window);
    if (out) fprintf(out, "swap %lld %ld %ld\n", nowNs(CLOCK_REALTIME), largestDraw, verticesReached);
    largestDraw = 0;
    verticesReached = 0;
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static void (*real)(GLenum, GLsizei, GLenum, const void*);
    if (!real) real = (void (*)(GLenum, GLsizei, GLenum, const void*))next("glDrawElements");
    noteDraw(count);
    real(mode, count, type, indices);
}

/* Entry points that GLEW looks up at run time rather than links to. */
static void (*realDrawRange)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*);
static void drawRange(GLenum mode, GLuint lo, GLuint hi, GLsizei count, GLenum type, const void* indices) {
    noteDraw(count);
    if ((long)hi + 1 > verticesReached) verticesReached = (long)hi + 1;
    realDrawRange(mode, lo, hi, count, type, indices);
}
static void (*realDrawBaseVertex)(GLenum, GLsizei, GLenum, const void*, GLint);
static void drawBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base) {
    noteDraw(count);
    realDrawBaseVertex(mode, count, type, indices, base);
}

static ProcAddress wrapLookup(const char* name, ProcAddress found) {
    if (!found) return found;
    if (strcmp(name, "glDrawRangeElements") == 0 || strcmp(name, "glDrawRangeElementsEXT") == 0) {
        realDrawRange = (void (*)(GLenum, GLuint, GLuint, GLsizei, GLenum, const void*))found;
        return (ProcAddress)drawRange;
    }
    if (strcmp(name, "glDrawElementsBaseVertex") == 0) {
        realDrawBaseVertex = (void (*)(GLenum, GLsizei, GLenum, const void*, GLint))found;
        return (ProcAddress)drawBaseVertex;
    }
    return found;
}

ProcAddress glXGetProcAddressARB(const unsigned char* name) {
    static ProcAddress (*real)(const unsigned char*);
    if (!real) real = (ProcAddress (*)(const unsigned char*))next("glXGetProcAddressARB");
    return wrapLookup((const char*)name, real(name));
}

ProcAddress glXGetProcAddress(const unsigned char* name) {
    static ProcAddress (*real)(const unsigned char*);
    if (!real) real = (ProcAddress (*)(const unsigned char*))next("glXGetProcAddress");
    return wrapLookup((const char*)name, real(name));
}

typedef struct fftwf_plan_s* fftwf_plan;
fftwf_plan fftwf_plan_r2r_1d(int n, float* in, float* outBuffer, int kind, unsigned flags) {
    static fftwf_plan (*real)(int, float*, float*, int, unsigned);
    if (!real) real = (fftwf_plan (*)(int, float*, float*, int, unsigned))next("fftwf_plan_r2r_1d");
    const long long start = nowNs(CLOCK_MONOTONIC);
    fftwf_plan plan = real(n, in, outBuffer, kind, flags);
    const int mainThread = syscall(SYS_gettid) == getpid();
    if (out) fprintf(out, "plan %lld %s\n", nowNs(CLOCK_MONOTONIC) - start, mainThread ? "main" : "background");
    return plan;
}

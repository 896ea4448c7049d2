/* The floor for start-up on this machine: a bare GLFW program that opens the same 1280 x 800 window with
 * an OpenGL context as the program does, clears it and shows it, then keeps showing it until it is
 * killed. scripts/bench_program.sh times it beside the program, through the same probe. */
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <time.h>

int main(void) {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    GLFWwindow* window = glfwCreateWindow(1280, 800, "bare window", NULL, NULL);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return 1;
    const struct timespec frame = {0, 16000000};
    while (!glfwWindowShouldClose(window)) {
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glfwPollEvents();
        nanosleep(&frame, NULL);
    }
    glfwTerminate();
    return 0;
}

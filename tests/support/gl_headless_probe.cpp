// A minimal program on the kit: opens a 1280 x 800 window and runs an empty app. The headless test runs
// it without a display.

#include <cstdio>
#include <memory>

#include "ofAppRunner.h"

namespace {
class ProbeApp : public ofBaseApp {
public:
    ProbeApp() { std::puts("app made"); }
};
}  // namespace

int main() {
    ofSetupOpenGL(1280, 800, OF_WINDOW);
    ofRunApp(std::make_shared<ProbeApp>());
    return 0;
}

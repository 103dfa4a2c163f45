#include "app/Frontend.h"

namespace app {

std::unique_ptr<Frontend> Frontend::OpenWindow(engine::World&, std::string& error) {
    error = "this build has no window front end";
    return nullptr;
}

} // namespace app

#include "app/world/ReloginFlow.h"

#include "app/Services.h"
#include "app/frontend/AccountService.h"
#include "app/frontend/LoginService.h"

namespace talmire::app {

ReloginFlow::ReloginFlow(Services& services) : services(services) {
    if (services.makeLoginService) login = services.makeLoginService(services.config);
}

ReloginFlow::~ReloginFlow() = default;

}  // namespace talmire::app

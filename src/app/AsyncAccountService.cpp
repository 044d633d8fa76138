/*
 * Runs account requests one at a time on a std::async task and hands the results back through
 * poll. begin copies the request, the config, the cookie then held and the shared cancel flag into
 * the task. The task builds its own AccountClient and dispatches by kind through
 * runAccountRequest. poll takes a ready result without blocking and keeps any non-empty cookie for
 * the next request. The future stays valid from begin until poll has taken the result, so busy is
 * true over that whole span.
 */
#include "app/AsyncAccountService.h"

#include <chrono>
#include <exception>

#include "net/BeastHttpClient.h"

namespace talmire::app {

// A kind outside the enum runs no call and leaves the reply default, but the cookie header is
// still read.
AccountDone runAccountRequest(net::AccountClient& client, const AccountRequest& request) {
    AccountDone done;
    done.kind = request.kind;
    switch (request.kind) {
        case AccountRequestKind::ListCharacters: done.reply = client.listCharacters(); break;
        case AccountRequestKind::CreationOptions: done.reply = client.creationOptions(); break;
        case AccountRequestKind::CreateCharacter: done.reply = client.createCharacter(request.payload); break;
        case AccountRequestKind::SelectCharacter: done.reply = client.selectCharacter(request.characterId); break;
        case AccountRequestKind::ReleaseCharacter: done.reply = client.releaseCharacter(); break;
        case AccountRequestKind::DeleteCharacter:
            done.reply = client.deleteCharacter(request.characterId, request.payload);
            break;
        default: break;
    }
    // The header is read after the call, so it includes any cookie the reply set.
    done.cookie = client.cookies().header();
    return done;
}

AsyncAccountService::AsyncAccountService(core::Config config, net::AccountSession session)
    : config(std::move(config)), held(std::move(session)) {}

AsyncAccountService::~AsyncAccountService() {
    if (job.valid()) {
        cancel->store(true);
        job.wait();
    }
}

void AsyncAccountService::begin(AccountRequest request) {
    // A request is dropped while one is in flight or finished but not yet polled.
    if (job.valid()) return;
    job = std::async(std::launch::async,
                     [request = std::move(request), config = config, cookie = held.cookie, cancel = cancel]() mutable {
                         try {
                             net::AccountClient client(net::makeHttpClient(net::systemCaFile()), std::move(config),
                                                       std::move(cookie), cancel);
                             return runAccountRequest(client, request);
                         } catch (const std::exception&) {
                             // Only the unexpected gets here; it reads as a request that got no answer.
                             Done failed;
                             failed.kind = request.kind;
                             // The failed result carries no cookie, so poll keeps the cookie it
                             // already holds.
                             failed.reply.error = "network";
                             return failed;
                         }
                     });
}

std::optional<AsyncAccountService::Done> AsyncAccountService::poll() {
    if (!job.valid() || job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    // get leaves the future invalid, so busy turns false and the next begin can start.
    Done done = job.get();
    if (!done.cookie.empty()) held.cookie = done.cookie;
    return done;
}

bool AsyncAccountService::busy() { return job.valid(); }

}  // namespace talmire::app

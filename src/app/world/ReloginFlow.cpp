/*
 * Runs a re-login in two polled stages. First, a login service turns the user name and password
 * into an account cookie. Then an account service made from that cookie selects the remembered
 * character. start() begins the login. Each poll() first drains the login and, on success, creates
 * and starts the account request, then checks that request's answer. A selection reply becomes a
 * fresh game session, whose cookie, socket URL and asset version are returned. The account service
 * is dropped after any answer.
 */
#include "app/world/ReloginFlow.h"

#include <utility>

#include "app/Services.h"
#include "app/AccountService.h"
#include "app/LoginService.h"
#include "app/frontend/LoginWidgets.h"
#include "game/account/AccountCharacters.h"
#include "net/LoginClient.h"
#include "net/Session.h"

namespace talmire::app {

ReloginFlow::ReloginFlow(Services& services) : services(services) {
    if (services.makeLoginService) login = services.makeLoginService(services.config);
}

ReloginFlow::~ReloginFlow() = default;

void ReloginFlow::start(const std::string& userName, std::string& password, std::string character) {
    // When there is no login service, or a previous selection still runs, nothing starts, but the
    // password is still wiped.
    if ((account && account->busy()) || !login) {
        wipeSecret(password);
        return;
    }
    characterId = std::move(character);
    login->begin(userName, password);
    wipeSecret(password);
}

bool ReloginFlow::busy() const { return (login && login->busy()) || (account && account->busy()); }

ReloginResult ReloginFlow::poll() {
    ReloginResult out;
    if (login) {
        if (std::optional<net::LoginResult> done = login->poll()) {
            // A success code without a cookie also counts as failure, since no account session can
            // be made from it.
            if (done->code != net::LoginError::Ok || !done->cookie) {
                out.status = ReloginResult::Failed;
                // When the server gave no message, the generic text for the error code is used.
                out.message = done->message.empty() ? net::loginErrorText(done->code) : done->message;
                return out;
            }
            // Without an account factory the login succeeds but no character is selected, so poll
            // keeps returning Nothing.
            if (services.makeAccountService) {
                account = services.makeAccountService(services.config, net::AccountSession{*done->cookie});
                account->begin({AccountRequestKind::SelectCharacter, characterId, nullptr});
            }
        }
    }
    if (!account) return out;
    std::optional<AccountDone> answer = account->poll();
    if (!answer) return out;
    const net::ApiReply& reply = answer->reply;
    game::ReadResult<game::SelectReply> read =
        reply.ok ? game::readSelectReply(reply.body) : game::ReadResult<game::SelectReply>(std::unexpected(reply.error));
    if (!read) {
        // Only these two server errors send the player back to the login screen. Anything else,
        // including an ok reply that could not be read (reported as server_error), lets the player
        // retry.
        if (!reply.ok && (reply.error == "not_authenticated" || reply.error == "banned")) {
            out.status = ReloginResult::Refused;
            out.message = game::accountErrorText(reply.error);
        } else {
            out.status = ReloginResult::Failed;
            out.message = game::accountErrorText(reply.ok ? "server_error" : reply.error);
        }
        // Dropping the account service lets busy() turn false and a later start() run.
        account.reset();
        return out;
    }
    out.status = ReloginResult::Selected;
    out.accountCookie = account->session().cookie;
    // The new game session is built from the account cookie and the connection details in the
    // select reply.
    net::Session session = net::makeSession(out.accountCookie, read->connect.socket_url, read->connect.asset_version,
                                            services.config);
    out.sessionCookie = std::move(session.cookie);
    out.socketUrl = std::move(session.socketUrl);
    out.assetVersion = std::move(session.assetVersion);
    account.reset();
    return out;
}

}  // namespace talmire::app

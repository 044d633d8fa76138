/*
 * Checks that a failed HTTP exchange with a status is described by that status and one without a
 * status by the transport's error text, and which statuses are worth retrying.
 */
#include "assets/HttpFailure.h"

#include <gtest/gtest.h>

namespace talmire::assets {
namespace {

TEST(HttpFailure, DescribesAnAnswerByItsStatusAndNoAnswerByTheTransportsText) {
    net::HttpResponse answered;
    answered.status = 503;
    EXPECT_EQ(describeHttpFailure(answered), "HTTP 503");
    net::HttpResponse unanswered;
    unanswered.error = "connection refused";
    EXPECT_EQ(describeHttpFailure(unanswered), "connection refused");
}

TEST(HttpFailure, OnlyNoAnswerServerErrorsAndComeBackLaterAreWorthAskingAgain) {
    // Status 0, the tested 5xx values, 600, 408, 425 and 429 are transient; the other 4xx, 2xx and
    // 3xx codes are not.
    for (int status : {0, 500, 502, 503, 599, 600, 408, 425, 429}) EXPECT_TRUE(isTransientStatus(status)) << status;
    for (int status : {400, 401, 403, 404, 410, 451, 204, 301, 302, 499}) EXPECT_FALSE(isTransientStatus(status)) << status;
}

}  // namespace
}  // namespace talmire::assets

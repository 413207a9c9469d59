// Tests of the dependency check against the stub's health endpoint.
#include "platform/server_cloud_check.h"

#include "stub_server.h"

namespace platform {
namespace {

// Runs the dependency check against the in-process stub and against a port nobody listens on, then
// pins the text given for the status values. Check builds a fresh client for its URL and waits in
// Await, so the client stays alive until its callback has run.
class ServerCloudCheckTest : public platform_test::ServerTest {
protected:
    DependencyStatus Check(const std::string& url) {
        ServerCloudCheck check(http, url);
        return Await<DependencyStatus>([&](DependencyCallback done) { check.CheckAndFixDependencies(done); });
    }
};

TEST_F(ServerCloudCheckTest, AvailableOnlyWhenTheServerAnswers) {
    EXPECT_EQ(Check(stub.BaseUrl()), DependencyStatus::Available);
    // The stub serves the exact path /healthz, so a base URL with a trailing slash must still lead
    // there.
    EXPECT_EQ(Check(stub.BaseUrl() + "/"), DependencyStatus::Available);
    EXPECT_EQ(Check(UnreachableUrl()), DependencyStatus::UnavailableOther);
    // Here the server does answer, but no route matches, so an answer alone does not count as
    // Available.
    EXPECT_EQ(Check(stub.BaseUrl() + "/elsewhere"), DependencyStatus::UnavailableOther);  // 404
}

TEST(DependencyStatusTest, NamesAreTheEnumeratorNames) {
    const struct {
        DependencyStatus status;
        const char* name;
    } cases[] = {
        {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    for (const auto& c : cases) EXPECT_EQ(DependencyStatusName(c.status), c.name);
}

}  // namespace
}  // namespace platform

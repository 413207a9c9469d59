// fake_outcome: how an operation of a fake service ends, switched by tests.
#pragma once

namespace platform {

enum class FakeOutcome { Succeed, Cancel, Fail };

}  // namespace platform

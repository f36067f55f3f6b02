/*
 * Tests the model's security inspection against a fake security probe. Each test scripts the
 * probe's answer for fileVault, gatekeeper and sip, or makes one throw or pause. It then runs
 * inspectSecurity and checks the model's verdict map, its checkingSecurity flag and its alert.
 */
#include "ModelTest.h"

namespace corvina {
namespace {

using lockcore::TextKey;

using SecurityTest = ModelTest;

TEST_F(SecurityTest, InspectsTheThreeItemsInOrderOneAtATime) {
  AppModel& model = start();
  EXPECT_TRUE(model.security().empty());
  platform.securityProbe().setVerdict(TextKey::fileVault, TextKey::enabled);
  platform.securityProbe().setVerdict(TextKey::gatekeeper, TextKey::disabled);
  // A probe that throws for sip must give that item the verdict unavailable, without raising an
  // alert.
  platform.securityProbe().setThrows(TextKey::sip);

  fakes::finish(model.inspectSecurity());
  EXPECT_EQ(platform.securityProbe().inspected(),
            (std::vector<TextKey>{TextKey::fileVault, TextKey::gatekeeper, TextKey::sip}));
  // mostAtOnce of 1 proves the items are inspected one after another, never in parallel.
  EXPECT_EQ(platform.securityProbe().mostAtOnce(), 1);
  EXPECT_EQ(model.security(), (std::map<TextKey, TextKey>{{TextKey::fileVault, TextKey::enabled},
                                                          {TextKey::gatekeeper, TextKey::disabled},
                                                          {TextKey::sip, TextKey::unavailable}}));
  EXPECT_FALSE(model.checkingSecurity());
  EXPECT_FALSE(model.alert());
}

TEST_F(SecurityTest, EachVerdictIsShownAsSoonAsItIsKnown) {
  AppModel& model = start();
  platform.securityProbe().setVerdict(TextKey::fileVault, TextKey::disabled);
  // The hold pauses the probe inside the gatekeeper inspection, so the test can look at the model
  // halfway through.
  const auto held = platform.securityProbe().hold(TextKey::gatekeeper);

  fakes::Running inspecting(model.inspectSecurity());
  EXPECT_TRUE(model.checkingSecurity());
  // Once gatekeeper has been entered, fileVault's verdict must already be in the map while
  // gatekeeper has none.
  ASSERT_TRUE(fakes::spinUntil([&] { return held->entered(); }));
  EXPECT_EQ(model.security().at(TextKey::fileVault), TextKey::disabled);
  EXPECT_EQ(model.security().count(TextKey::gatekeeper), 0U);

  // A second inspection meanwhile does nothing.
  fakes::finish(model.inspectSecurity());
  // Still true because the first inspection is paused, not finished.
  EXPECT_TRUE(model.checkingSecurity());

  held->release();
  inspecting.result();
  EXPECT_FALSE(model.checkingSecurity());
  // Three probe calls in all, so the second inspection added none.
  EXPECT_EQ(platform.securityProbe().inspected().size(), 3U);
}

TEST_F(SecurityTest, ALaterInspectionOverwritesEarlierVerdicts) {
  AppModel& model = start();
  fakes::finish(model.inspectSecurity());
  // An item the probe was given no verdict for ends as unavailable.
  EXPECT_EQ(model.security().at(TextKey::gatekeeper), TextKey::unavailable);
  platform.securityProbe().setVerdict(TextKey::gatekeeper, TextKey::enabled);
  platform.securityProbe().setVerdict(TextKey::sip, TextKey::fileVault);  // not a verdict at all
  fakes::finish(model.inspectSecurity());
  EXPECT_EQ(model.security().at(TextKey::gatekeeper), TextKey::enabled);
  // The reply for sip is not enabled or disabled, so it is stored as unavailable instead of being
  // copied into the map.
  EXPECT_EQ(model.security().at(TextKey::sip), TextKey::unavailable);
}

}  // namespace
}  // namespace corvina

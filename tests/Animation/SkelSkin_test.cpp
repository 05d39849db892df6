// The skeletal-animation runtime's skins: merging one skin into another, attachment lookup through
// the current skin then the default skin, the entry walk, changing skins, and shared attachments
// freed once.
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
// Checks which attachment the runtime hands out as skins are merged, looked up, swapped and freed.
// SetUp reads the sample skeleton into data_ and makes skeleton_ from it. TearDown disposes
// skeleton_ first, then lets the base fixture free the data and demand that no hooked block is
// still live, so a skin created by a test must be disposed by that test. Lookups are compared by
// pointer: a match means the very same shared attachment, not an equal copy.
class SkelSkinTest : public SkelRuntimeTest
{
  protected:
    void SetUp() override
    {
        SkelRuntimeTest::SetUp();
        ASSERT_NE(ReadData(), nullptr) << json_->error;
        skeleton_ = SkelSkeleton::Create(data_);
    }
    void TearDown() override
    {
        SkelSkeleton::Dispose(skeleton_);
        SkelRuntimeTest::TearDown();
    }
    SkelSkin* Red() const { return data_->FindSkin("red"); }
    SkelSkeleton* skeleton_ = nullptr;
};

TEST_F(SkelSkinTest, AddSkinTakesTheOtherSkinsEntries)
{
    SkelSkin* mix = SkelSkin::Create("mix");
    mix->AddSkin(data_->defaultSkin);
    mix->AddSkin(Red());
    // Red has two entries. One lands on a slot and name the default skin already filled, so the
    // merged count grows by one, not two.
    EXPECT_EQ(mix->EntryCount(), data_->defaultSkin->EntryCount() + 1);
    // Red's "head" replaces the default's; its "arm2" is added beside "arm".
    EXPECT_EQ(mix->GetAttachment(1, "head"), Red()->GetAttachment(1, "head"));
    EXPECT_EQ(mix->GetAttachment(2, "arm"), data_->defaultSkin->GetAttachment(2, "arm"));
    EXPECT_EQ(mix->GetAttachment(2, "arm2"), Red()->GetAttachment(2, "arm2"));
    // The slot index is part of the key: "arm" is held under slot 2, so slot 1 finds nothing.
    EXPECT_EQ(mix->GetAttachment(1, "arm"), nullptr);
    SkelSkin::Dispose(mix);
}

TEST_F(SkelSkinTest, EntryWalkGivesSlotIndexNameAndAttachment)
{
    std::vector<std::string> walked;
    for (int i = 0; i < Red()->EntryCount(); ++i)
    {
        const SkelSkinEntry& e = Red()->Entry(i);
        walked.push_back(std::to_string(e.slotIndex) + " " + e.name + " " + e.attachment->name);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"1 head head", "2 arm2 arm2"}));
}

TEST_F(SkelSkinTest, LookupTriesTheCurrentSkinThenTheDefaultSkin)
{
    EXPECT_EQ(skeleton_->skin, nullptr);
    EXPECT_EQ(skeleton_->GetAttachment(1, "head"), data_->defaultSkin->GetAttachment(1, "head"));
    ASSERT_TRUE(skeleton_->SetSkinByName("red"));
    EXPECT_EQ(skeleton_->GetAttachment(1, "head"), Red()->GetAttachment(1, "head"));
    // Red has no "body", so the lookup falls through to the default skin.
    EXPECT_EQ(skeleton_->GetAttachment(0, "body"), data_->defaultSkin->GetAttachment(0, "body"));
    EXPECT_EQ(skeleton_->GetAttachment("arm", "arm2"), Red()->GetAttachment(2, "arm2"));
    EXPECT_EQ(skeleton_->GetAttachment(0, "head"), nullptr);
    EXPECT_EQ(skeleton_->GetAttachment("nobody", "head"), nullptr);
}

TEST_F(SkelSkinTest, ChangingSkinsSwapsTheShownAttachments)
{
    SkelSlot* head = skeleton_->FindSlot("head");
    EXPECT_EQ(head->attachment, data_->defaultSkin->GetAttachment(1, "head"));
    // Makes the default skin the current one, so the change to red has an old skin whose
    // attachments can be swapped.
    ASSERT_TRUE(skeleton_->SetSkinByName("default"));
    ASSERT_TRUE(skeleton_->SetSkinByName("red"));
    EXPECT_EQ(head->attachment, Red()->GetAttachment(1, "head"));
    // A slot not showing the old skin's attachment keeps what it shows.
    SkelSlot* arm = skeleton_->FindSlot("arm");
    EXPECT_EQ(arm->attachment, data_->defaultSkin->GetAttachment(2, "arm"));
    // The setup pose finds attachments through the current skin, so the head stays red's.
    skeleton_->SetSlotsToSetupPose();
    EXPECT_EQ(head->attachment, Red()->GetAttachment(1, "head"));
}

TEST_F(SkelSkinTest, UnknownSkinNameLeavesTheSkin)
{
    ASSERT_TRUE(skeleton_->SetSkinByName("red"));
    EXPECT_FALSE(skeleton_->SetSkinByName("blue"));
    EXPECT_FALSE(skeleton_->SetSkinByName(nullptr));
    EXPECT_EQ(skeleton_->skin, Red());
}

TEST_F(SkelSkinTest, SetAttachmentByNames)
{
    // A null name empties the slot and counts as success, unlike an unknown attachment or slot
    // name.
    EXPECT_TRUE(skeleton_->SetAttachment("head", nullptr));
    EXPECT_EQ(skeleton_->FindSlot("head")->attachment, nullptr);
    EXPECT_FALSE(skeleton_->SetAttachment("head", "arm"));
    EXPECT_FALSE(skeleton_->SetAttachment("hat", "head"));
    EXPECT_TRUE(skeleton_->SetAttachment("head", "head"));
    EXPECT_EQ(skeleton_->FindSlot("head")->attachment, data_->defaultSkin->GetAttachment(1, "head"));
}

TEST_F(SkelSkinTest, AttachmentHeldByTwoSkinsIsFreedOnce)
{
    SkelAttachment* arm = data_->defaultSkin->GetAttachment(2, "arm");
    SkelSkin* a = SkelSkin::Create("a");
    SkelSkin* b = SkelSkin::Create("b");
    a->AddSkin(data_->defaultSkin);
    b->AddSkin(a);
    // One reference each from the default skin, a and b.
    EXPECT_EQ(arm->refCount, 3);
    SkelSkin::Dispose(a);
    EXPECT_EQ(b->GetAttachment(2, "arm"), arm);
    EXPECT_EQ(arm->refCount, 2);
    // The data's own skin goes first this time: b's reference keeps the attachment until b goes.
    SkelSkeleton::Dispose(skeleton_);
    // TearDown disposes this pointer again, so it must not be left dangling.
    skeleton_ = nullptr;
    long before = g_SkelHookCounts.live;
    SkelSkeletonData::Dispose(data_);
    data_ = nullptr;
    EXPECT_STREQ(b->GetAttachment(2, "arm")->name, "arm");
    // The data's other blocks did go, while the attachment could still be read.
    EXPECT_LT(g_SkelHookCounts.live, before);
    SkelSkin::Dispose(b);
}
} // namespace

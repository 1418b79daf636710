// Loads the built Zintra.vst3 the way a VST3 host does (Vst3Module: dlopen, ModuleEntry,
// GetPluginFactory) and checks everything the module's factory tells a host about the plug-in.
#include "Vst3Module.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/funknown.h>

#include <gtest/gtest.h>

#include <memory>

#include <cstring>
#include <string>

using namespace Steinberg;

namespace
{
    // Loads the module once for the whole suite and shares it, with its factory, between the tests
    // through static members. The tests only read from the factory, so they can run in any order.
    class BundleFactory : public testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            module = std::make_unique<Vst3Module> (ZINTRA_BUNDLE_BINARY);
            factory = module->factory();
        }

        // The factory's code lives in the loaded module, so the pointer is dropped before the
        // module goes; used after that, it would point into unloaded code.
        static void TearDownTestSuite()
        {
            factory = nullptr;
            module.reset();
        }

        // Asks the factory for another of its interfaces, or gives nullptr if it has none. A
        // successful queryInterface adds a reference, so the caller must release the result.
        template <typename Interface>
        static Interface* query()
        {
            void* result = nullptr;
            if (factory->queryInterface (Interface::iid, &result) != kResultOk)
                return nullptr;
            return static_cast<Interface*> (result);
        }

        // Writes the 16 bytes of an id as 32 upper-case hex digits in memory order, so that a
        // mismatch prints readably.
        static std::string hexId (const TUID id)
        {
            static const char* digits = "0123456789ABCDEF";
            std::string text;
            for (int i = 0; i < 16; ++i)
            {
                // TUID holds plain chars, which may be signed. Without the cast a byte such as
                // 0xAB could turn negative and index before the digits; with it, 0xAB gives 10 and
                // 11, so "AB".
                const auto byte = static_cast<unsigned char> (id[i]);
                text += digits[byte >> 4];
                text += digits[byte & 15];
            }
            return text;
        }

        // Keeps the low byte of each UTF-16 unit up to the terminating zero, which is enough for
        // the ASCII strings compared here. Other characters would be mangled.
        static std::string narrow (const char16* text)
        {
            std::string result;
            for (; *text != 0; ++text)
                result += static_cast<char> (*text);
            return result;
        }

        static inline std::unique_ptr<Vst3Module> module;
        static inline IPluginFactory* factory = nullptr;
    };

    struct ExpectedClass
    {
        const char* category;
        const char* subCategories;
        const char* id;
    };

    // The rows stand in the order of the factory's class indices: row i is compared with class i,
    // so a reordered factory fails too.
    const ExpectedClass expectedClasses[] {
        { "Audio Module Class", "Fx", "ABCDEF019182FAEB4B5435337A726E34" },
        { "Component Controller Class", "Fx", "ABCDEF011234ABCD4B5435337A726E34" },
        { "Plugin Compatibility Class", "", "ABCDEF01C0DEF00D4B5435337A726E34" },
    };

    // The VST3 SDK release the plug-in is built against, as JUCE 8.0.6 ships it.
    constexpr const char* sdkVersion = "VST 3.7.12";
}

TEST_F (BundleFactory, ExportsTheModuleEntryPoints)
{
    EXPECT_NE (module->symbol ("GetPluginFactory"), nullptr);
    EXPECT_NE (module->symbol ("ModuleEntry"), nullptr);
    EXPECT_NE (module->symbol ("ModuleExit"), nullptr);
}

TEST_F (BundleFactory, FactoryInformation)
{
    ASSERT_NE (factory, nullptr);
    // Zeroed first, so a field that the factory leaves unset reads as empty or 0 and not as stray
    // memory.
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Orvane");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    // Pins the number behind the constant as well, since a host sees only the value.
    EXPECT_EQ (info.flags, 16);
}

TEST_F (BundleFactory, ThreeClassesWithTheirIdsAndCategories)
{
    ASSERT_NE (factory, nullptr);
    // Must hold before the loop, which reads three rows and asks for three classes.
    ASSERT_EQ (factory->countClasses(), 3);

    for (int32 i = 0; i < 3; ++i)
    {
        const auto& expected = expectedClasses[i];
        SCOPED_TRACE (expected.category);

        PClassInfo info {};
        ASSERT_EQ (factory->getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Zintra");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        // The largest 32-bit signed integer, the value by which a class says that it sets no limit
        // on its instances.
        EXPECT_EQ (info.cardinality, 2147483647);
        EXPECT_EQ (hexId (info.cid), expected.id);
    }
}

TEST_F (BundleFactory, ClassInfo2AndItsUnicodeVariantAgree)
{
    // The second and third factory versions are reached through the same object. They add the
    // subcategories, vendor, version and SDK version that PClassInfo lacks, and the third gives
    // its text in UTF-16.
    auto* factory2 = query<IPluginFactory2>();
    auto* factory3 = query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 i = 0; i < 3; ++i)
    {
        const auto& expected = expectedClasses[i];
        SCOPED_TRACE (expected.category);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (hexId (info.cid), expected.id);
        EXPECT_EQ (info.cardinality, 2147483647);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Zintra");
        EXPECT_EQ (info.classFlags, 0u);
        EXPECT_STREQ (info.subCategories, expected.subCategories);
        EXPECT_STREQ (info.vendor, "Orvane");
        EXPECT_STREQ (info.version, "0.0.6");
        EXPECT_STREQ (info.sdkVersion, sdkVersion);

        // Only the name, vendor, version and SDK version are wide here. The category and
        // subcategories stay 8-bit in PClassInfoW, so they are compared without narrow.
        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (hexId (wide.cid), expected.id);
        EXPECT_EQ (wide.cardinality, 2147483647);
        EXPECT_STREQ (wide.category, expected.category);
        EXPECT_EQ (narrow (wide.name), "Zintra");
        EXPECT_EQ (wide.classFlags, 0u);
        EXPECT_STREQ (wide.subCategories, expected.subCategories);
        EXPECT_EQ (narrow (wide.vendor), "Orvane");
        EXPECT_EQ (narrow (wide.version), "0.0.6");
        EXPECT_EQ (narrow (wide.sdkVersion), sdkVersion);
    }

    // Gives back the references that query took; the factory itself stays in use by the fixture.
    factory2->release();
    factory3->release();
}

// Spell check and the shell's own context menu on the real web view, right-clicked as a
// person would.
#include "web_view_fixture.h"

#include "personal_dictionary.h"
#include "personal_dictionary_builder.h"
#include "scoped_environment.h"
#include "spell_check.h"
#include "web_engine_start.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineProfile>

namespace mivo::testing {
namespace {

// Drives a real web view through its spell check and context menu: it types misspelt words,
// right-clicks spots on a writing page and checks the entries, the reported word and what choosing
// an entry does. The static dictionary folder must be in place before a test builds a view; SetUp
// then leaves the writing page ready. Some tests replace the view and its state to try another
// locale or a restart. The helpers turn page elements into click points, and a found menu stays
// open so that the test can pick from it. The last test needs no view and checks where
// dictionaries are looked for.
class SpellingMenu : public WebViewTest {
protected:
    static void SetUpTestSuite() {
        WebViewTest::SetUpTestSuite();
        // Before the first profile, as the program does, and writable as the program's own.
        dictionaries = std::make_unique<QTemporaryDir>();
        useDictionaryFolder(linkedDictionaryFolder(QStringLiteral(MIVO_TEST_DICTIONARY_DIR),
                                                   dictionaries->filePath("dictionaries")));
    }

    static void TearDownTestSuite() {
        // The temporary directory is deleted from disk with its object, so this waits until the
        // suite's tests are over.
        dictionaries.reset();
        WebViewTest::TearDownTestSuite();
    }

    static inline std::unique_ptr<QTemporaryDir> dictionaries;

    void SetUp() override {
        WebViewTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function. Without this check the page
        // would be opened on a view that may not exist.
        if (HasFatalFailure())
            return;
        openWritingPage();
    }

    void TearDown() override {
        // Menus are children of the view, so they are closed while the base class still holds it.
        closeMenus();
        WebViewTest::TearDown();
    }

    void openWritingPage() {
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        testing::waitFor(view->loadRequest(server->url("/public/writing")));
        ASSERT_TRUE(waitForReadyAt("/public/writing")) << state->statusText().toStdString();
    }

    // A view on a profile kept in `folder`, as the program has one.
    void restartWithStorage(const QString& folder) {
        // The order matters: menus belong to the old view, the state lets go of the screen while
        // that view still lives, and the view goes before the state it was built on is replaced.
        // The new view first has to reach /login, then the writing page is opened as in SetUp.
        closeMenus();
        state->detachScreen();
        view.reset();
        state = std::make_unique<DesktopCrmShellState>(platform.facilities());
        view = std::make_unique<CrmWebView>(
            *state, prepareWebEngine(std::filesystem::path(folder.toStdString())),
            webViewUserAgent(state->packageInfo()));
        view->resize(1200, 900);
        view->show();
        ASSERT_TRUE(waitForReadyAt("/login"));
        openWritingPage();
    }

    // Qt WebEngine takes mouse and key input in a child widget that is the view's focus proxy.
    // Events sent to the view itself would miss the page, so the view is used just when it has no
    // proxy.
    QWidget* pageWidget() const { return view->focusProxy() ? view->focusProxy() : view.get(); }

    // The script must give an array of two numbers; anything else yields (0, 0). Fractions are cut
    // off, so [100.6, 42.5] becomes (100, 42). CSS pixels serve as widget coordinates here, which
    // needs a page zoom of 1.
    QPoint point(const QString& script) {
        const auto xy = evaluate(script);
        if (!xy.is_array())
            return {};
        return {static_cast<int>(xy[0].get<double>()), static_cast<int>(xy[1].get<double>())};
    }

    // Just inside the element's top left corner: its first word in a field.
    QPoint elementStart(const QString& selector) {
        return point(
            QStringLiteral("(() => { const r = document.querySelector('%1')"
                           ".getBoundingClientRect(); return [r.left + 8, r.top + 10]; })()")
                .arg(selector));
    }

    // The middle of the n-th word of the editable note.
    QPoint summaryWord(int index) {
        // Words are runs of non-space characters counted from 0, so in "Angebot qoutation Angebott
        // " index 2 is "Angebott". Just the element's first text node is searched; an index past
        // its last word makes the script throw.
        return point(
            QStringLiteral(
                "(() => { const node = document.querySelector('#summary').firstChild;"
                " const words = [...node.textContent.matchAll(/\\S+/g)];"
                " const range = document.createRange(); const w = words[%1];"
                " range.setStart(node, w.index); range.setEnd(node, w.index + w[0].length);"
                " const r = range.getBoundingClientRect();"
                " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .arg(index));
    }

    // The selector must be a plain "#id", since the part after the first character is compared
    // with the focused element's id. Typing waits for that focus, or the keys would go elsewhere.
    void typeInto(const QString& selector, const QString& text) {
        click(selector);
        ASSERT_TRUE(waitUntil([&] {
            return evaluate(QStringLiteral("document.activeElement.id")) ==
                   selector.mid(1).toStdString();
        }));
        QTest::keyClicks(pageWidget(), text);
        // Keys reach the page asynchronously, so the text is awaited. Form fields have a value and
        // editable elements have text content; the comparison ignores spaces at the ends of the
        // typed text and accepts text already there.
        ASSERT_TRUE(waitUntil([&] {
            return evaluate(QStringLiteral(
                                "(e => e.value ?? e.textContent)(document.querySelector('%1'))")
                                .arg(selector))
                       .get<std::string>()
                       .find(text.trimmed().toStdString()) != std::string::npos;
        }));
    }

    QMenu* openMenuAt(const QPoint& at) {
        // An older menu still on screen would otherwise be taken for the answer to this click.
        closeMenus();
        QTest::mouseClick(pageWidget(), Qt::RightButton, {}, at);
        return shownMenu();
    }

    // Waits up to five seconds and gives null if no menu appears. It opens nothing itself, so it
    // also fetches a menu that misspeltWordAt left open.
    QMenu* shownMenu() {
        QMenu* shown = nullptr;
        waitUntil(
            [&] {
                for (QMenu* menu : view->findChildren<QMenu*>()) {
                    if (menu->isVisible())
                        shown = menu;
                }
                return shown != nullptr;
            },
            5000);
        return shown;
    }

    void closeMenus() {
        // TearDown also runs after a SetUp that failed before there was a view.
        if (!view)
            return;
        for (QMenu* menu : view->findChildren<QMenu*>())
            menu->close();
        QApplication::processEvents();
    }

    // The spelling markers come a moment after the typing; until then the word is not
    // reported as misspelt.
    QString misspeltWordAt(const std::function<QPoint()>& at, const QString& expected) {
        QString word;
        waitUntil(
            [&] {
                if (!openMenuAt(at()))
                    return false;
                word = view->lastContextMenuRequest()->misspelledWord();
                if (word == expected)
                    return true;
                closeMenus();
                QTest::qWait(200);
                return false;
            },
            20000);
        return word;
    }

    static QStringList texts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            // Menu texts double an ampersand to show one, so "&&" is turned back into what a
            // person reads.
            if (!action->isSeparator())
                texts.push_back(action->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        }
        return texts;
    }

    // Compares with the raw action text, in which an ampersand is doubled, so a label from texts()
    // matches here as long as it has none. A disabled entry counts as not found. Triggering an
    // action from code does not close its menu, hence the explicit close.
    static bool pick(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text && action->isEnabled()) {
                action->trigger();
                menu->close();
                return true;
            }
        }
        return false;
    }

    std::string fieldValue(const QString& selector) {
        return evaluate(QStringLiteral("document.querySelector('%1').value").arg(selector))
            .get<std::string>();
    }
};

TEST_F(SpellingMenu, ChecksInTheLanguagesOfTheLocaleAndEnglish) {
    // Set before the restart, because the new view takes its languages from the locale: de_DE
    // gives de-DE, and en-US is added to it.
    const ::testing::ScopedEnvironment german({{"LANGUAGE", nullptr}, {"LANG", "de_DE.UTF-8"}});
    restartWithStorage(QTemporaryDir().path());
    auto* profile = view->page()->profile();
    EXPECT_TRUE(profile->isSpellCheckEnabled());
    EXPECT_EQ(profile->spellCheckLanguages(), (QStringList{"de-DE", "en-US"}));
    typeInto(QStringLiteral("#summary"), QStringLiteral("Angebot qoutation Angebott "));
    // German and English words pass; a word of neither is marked.
    EXPECT_EQ(misspeltWordAt([&] { return summaryWord(2); }, QStringLiteral("Angebott")),
              QStringLiteral("Angebott"));
    EXPECT_EQ(misspeltWordAt([&] { return summaryWord(1); }, QStringLiteral("qoutation")),
              QStringLiteral("qoutation"));
    // An unmarked word proves something only once checking has happened. The two marks awaited
    // above show that this text was checked, so one look at the first word is enough.
    openMenuAt(summaryWord(0));
    EXPECT_EQ(view->lastContextMenuRequest()->misspelledWord(), QString());
}

// Choosing the languages loads the dictionaries, which the first page does not need; a key
// typed into the page before its load has ended cannot wait for it.
TEST_F(SpellingMenu, LanguagesWaitForTheFirstLoadOrTheFirstKey) {
    const ::testing::ScopedEnvironment english({{"LANGUAGE", nullptr}, {"LANG", "en_US.UTF-8"}});
    // The view is rebuilt by hand because restartWithStorage waits for the page to load, and this
    // test has to look at the profile before that.
    closeMenus();
    state->detachScreen();
    view.reset();
    state = std::make_unique<DesktopCrmShellState>(platform.facilities());
    view = std::make_unique<CrmWebView>(*state, prepareWebEngine(std::nullopt),
                                        webViewUserAgent(state->packageInfo()));
    auto* profile = view->page()->profile();
    EXPECT_FALSE(profile->isSpellCheckEnabled()) << "set before the first page came";
    QTest::keyClick(view.get(), Qt::Key_A);
    EXPECT_TRUE(profile->isSpellCheckEnabled()) << "the first key found spell check off";
    EXPECT_EQ(profile->spellCheckLanguages(), QStringList{"en-US"});
    view->show();
    ASSERT_TRUE(waitForReadyAt("/login"));
}

TEST_F(SpellingMenu, PickingASuggestionReplacesTheMisspeltWord) {
    typeInto(QStringLiteral("#notes"), QStringLiteral("qoutation sent "));
    ASSERT_EQ(misspeltWordAt([&] { return elementStart("#notes"); }, QStringLiteral("qoutation")),
              QStringLiteral("qoutation"));
    // The request still describes the last right-click, the one that found the misspelt word.
    const QStringList suggestions = view->lastContextMenuRequest()->spellCheckerSuggestions();
    ASSERT_TRUE(suggestions.contains(QStringLiteral("quotation")))
        << suggestions.join(',').toStdString();
    QMenu* menu = shownMenu();
    ASSERT_TRUE(menu);
    const QStringList shown = texts(menu);
    // Suggestions lead the menu, up to the limit. With three of them and a higher limit, three
    // entries are compared; without the minimum, "Add to dictionary" would slip into the
    // comparison.
    EXPECT_EQ(shown.mid(0, std::min<qsizetype>(suggestions.size(), kMaxSpellingSuggestions)),
              suggestions.mid(0, kMaxSpellingSuggestions));
    for (const char* entry : {"Add to dictionary", "Undo", "Redo", "Cut", "Copy", "Paste",
                              "Paste as plain text", "Select all"}) {
        EXPECT_TRUE(shown.contains(QLatin1String(entry))) << entry;
    }
    ASSERT_TRUE(pick(menu, QStringLiteral("quotation")));
    // The word alone is replaced: " sent " stays, with its closing space.
    EXPECT_TRUE(waitUntil([&] { return fieldValue("#notes") == "quotation sent "; }))
        << fieldValue("#notes");
}

TEST_F(SpellingMenu, EachSpotGetsItsOwnEntries) {
    // The href property gives the link resolved to an absolute address, which is what the launcher
    // should receive.
    const QString other = QString::fromStdString(
        evaluate("document.querySelector('#other-link').href").get<std::string>());

    QMenu* menu = openMenuAt(elementStart("#other-link"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Open in browser", "Copy link address"}));
    ASSERT_TRUE(pick(menu, QStringLiteral("Open in browser")));
    ASSERT_TRUE(waitUntil([&] { return !platform.launcher->launched.empty(); }));
    EXPECT_EQ(platform.launcher->launched.back(), QUrl(other));
    EXPECT_EQ(view->currentPageUrl().path(), "/public/writing") << "the window stays on the CRM";

    menu = openMenuAt(elementStart("#crm-link"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Copy link address"}));
    ASSERT_TRUE(pick(menu, QStringLiteral("Copy link address")));
    EXPECT_EQ(QApplication::clipboard()->text(), server->url("/crm/leads").toString());

    menu = openMenuAt(elementStart("#picture"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Copy image"}));
    // The link address copied above is still on the clipboard; once it is emptied, an image there
    // can only come from this menu entry.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(pick(menu, QStringLiteral("Copy image")));
    EXPECT_TRUE(waitUntil([&] { return !QApplication::clipboard()->image().isNull(); }));
    EXPECT_EQ(QApplication::clipboard()->image().width(), 48);

    menu = openMenuAt(elementStart("#heading"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), (QStringList{"Back", "Forward", "Reload"}));

    // The closing 0 gives the script a number as its result in place of undefined.
    evaluate("getSelection().selectAllChildren(document.querySelector('#intro')); 0");
    menu = openMenuAt(elementStart("#intro"));
    ASSERT_TRUE(menu);
    // The label keeps the first 23 characters of the selection and an ellipsis, while the search
    // address below carries the whole sentence, percent-encoded.
    EXPECT_EQ(texts(menu),
              (QStringList{"Copy", QStringLiteral("Search the web for \u201CWrite down what the "
                                                  "cus\u2026\u201D")}));
    // The link opened earlier is already in the list, so the wait is for the list to grow, not for
    // it to hold something.
    const auto launches = platform.launcher->launched.size();
    ASSERT_TRUE(pick(menu, texts(menu).last()));
    ASSERT_TRUE(waitUntil([&] { return platform.launcher->launched.size() > launches; }));
    EXPECT_EQ(platform.launcher->launched.back().toString(QUrl::FullyEncoded),
              "https://www.google.com/search?q=Write%20down%20what%20the%20customer%20said%20"
              "after%20every%20call.");
}

TEST_F(SpellingMenu, MenuKeyAndShiftF10OpenTheMenuOfTheField) {
    typeInto(QStringLiteral("#subject"), QStringLiteral("Visit"));
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        closeMenus();
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QMenu* menu = shownMenu();
        ASSERT_TRUE(menu) << "no menu for key " << key;
        EXPECT_TRUE(texts(menu).contains(QStringLiteral("Select all")));
        // Hidden menus are counted as well, so on the second pass the menu of the first key must
        // be gone from the view, not merely closed.
        EXPECT_EQ(view->findChildren<QMenu*>().size(), 1) << "one menu, not the engine's too";
    }
}

TEST_F(SpellingMenu, PersonalWordsAreKeptAndNotMarked) {
    QTemporaryDir storage;
    // Written before the restart, into the folder below the storage root where the new view looks
    // for personal words.
    PersonalDictionary(QDir(storage.path()).filePath("webview/storage")).add("Mivozenta");
    restartWithStorage(storage.path());
    typeInto(QStringLiteral("#summary"), QStringLiteral("qoutation Mivozenta Mivozentb "));
    ASSERT_EQ(misspeltWordAt([&] { return summaryWord(0); }, QStringLiteral("qoutation")),
              QStringLiteral("qoutation"));
    openMenuAt(summaryWord(1));
    EXPECT_EQ(view->lastContextMenuRequest()->misspelledWord(), QString())
        << "the word in the personal list at start";
    ASSERT_EQ(misspeltWordAt([&] { return summaryWord(2); }, QStringLiteral("Mivozentb")),
              QStringLiteral("Mivozentb"));
    ASSERT_TRUE(pick(shownMenu(), QStringLiteral("Add to dictionary")));
    // A second object on the same folder shows that the added word was stored, not just held in
    // memory by the view.
    const PersonalDictionary personal(QDir(storage.path()).filePath("webview/storage"));
    EXPECT_EQ(personal.words(), (QStringList{"Mivozenta", "Mivozentb"}));

    // Taken at once: the field, checked again, no longer marks it, nor the same word typed anew.
    ASSERT_TRUE(waitUntil([&] {
        return view->page()->profile()->spellCheckLanguages().contains(kPersonalLanguage);
    })) << "the words never became a dictionary of their own";
    typeInto(QStringLiteral("#summary"), QStringLiteral("Mivozentb qoutation "));
    // The new text follows the old, so the words count on: 0 to 2 are from the first typing, 3 is
    // "Mivozentb" and 4 is "qoutation". The mark on word 4 shows that the new text has been
    // checked before words 2 and 3 are expected to be clear.
    ASSERT_EQ(misspeltWordAt([&] { return summaryWord(4); }, QStringLiteral("qoutation")),
              QStringLiteral("qoutation"));
    for (int index : {2, 3}) {
        openMenuAt(summaryWord(index));
        EXPECT_EQ(view->lastContextMenuRequest()->misspelledWord(), QString())
            << "the added word in the same run, word " << index;
    }

    // The restart loads the page afresh, so the words count from 0 again.
    restartWithStorage(storage.path());
    typeInto(QStringLiteral("#summary"), QStringLiteral("qoutation Mivozentb "));
    ASSERT_EQ(misspeltWordAt([&] { return summaryWord(0); }, QStringLiteral("qoutation")),
              QStringLiteral("qoutation"));
    openMenuAt(summaryWord(1));
    EXPECT_EQ(view->lastContextMenuRequest()->misspelledWord(), QString())
        << "the added word, after a restart";
}

TEST(DictionaryFolder, BesideTheProgramOrInTheInstallation) {
    QTemporaryDir root;
    const QDir dir(root.path());
    // Creates the parent folders too, since opening a file for writing does not.
    const auto touch = [&](const QString& path) {
        dir.mkpath(QFileInfo(dir.filePath(path)).path());
        QFile file(dir.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    touch("build/bin/dictionaries/en-US.bdic");
    touch("usr/share/mivo-crm-desktop/dictionaries/de-DE.bdic");
    touch("usr/share/mivo-crm-desktop/dictionaries/readme.txt");
    // This program folder has no dictionaries beside it, so the lookup has to go on to the share
    // folder of the same name.
    dir.mkpath("usr/lib/mivo-crm-desktop");
    dir.mkpath("empty/bin/dictionaries");

    EXPECT_EQ(shippedDictionaryFolder(dir.filePath("build/bin")),
              dir.filePath("build/bin/dictionaries"));
    EXPECT_EQ(shippedDictionaryFolder(dir.filePath("usr/lib/mivo-crm-desktop")),
              dir.filePath("usr/share/mivo-crm-desktop/dictionaries"));
    // Names come without their extension, and readme.txt is passed over.
    EXPECT_EQ(dictionariesIn(dir.filePath("usr/share/mivo-crm-desktop/dictionaries")),
              QStringList{"de-DE"});
    // A dictionaries folder with nothing in it counts as none.
    EXPECT_EQ(shippedDictionaryFolder(dir.filePath("empty/bin")), std::nullopt);
}

} // namespace
} // namespace mivo::testing

/*
 * Finds Enchant's functions at run time and puts them behind the SpellChecker interface. The
 * constructor loads the library, starts a broker and collects the dictionary tags; whichever step
 * fails leaves its reason in m_unavailable. No dictionary is open until setLanguage succeeds, and
 * before that words count as known, suggestions are empty and additions do nothing. Words cross
 * into Enchant as UTF-8 with a length in bytes.
 */
#include "formatting/EnchantSpellChecker.h"

#include "formatting/ComposerSpelling.h"

#include <enchant.h>

#include <algorithm>

// The few entry points the checker calls, found in the loaded library.
struct EnchantSpellChecker::Api {
    decltype(&enchant_broker_init) brokerInit = nullptr;
    decltype(&enchant_broker_free) brokerFree = nullptr;
    decltype(&enchant_broker_list_dicts) listDicts = nullptr;
    decltype(&enchant_broker_request_dict) requestDict = nullptr;
    decltype(&enchant_broker_free_dict) freeDict = nullptr;
    decltype(&enchant_dict_check) check = nullptr;
    decltype(&enchant_dict_suggest) suggest = nullptr;
    decltype(&enchant_dict_free_string_list) freeStringList = nullptr;
    decltype(&enchant_dict_add) add = nullptr;
    decltype(&enchant_dict_add_to_session) addToSession = nullptr;

    // Stops at the first name that is missing, which leaves the later pointers null, so a table
    // for which this returned false must not be used.
    bool resolve(QLibrary &library)
    {
        const auto get = [&library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            return function != nullptr;
        };
        return get(brokerInit, "enchant_broker_init") && get(brokerFree, "enchant_broker_free")
            && get(listDicts, "enchant_broker_list_dicts") && get(requestDict, "enchant_broker_request_dict")
            && get(freeDict, "enchant_broker_free_dict") && get(check, "enchant_dict_check")
            && get(suggest, "enchant_dict_suggest") && get(freeStringList, "enchant_dict_free_string_list")
            && get(add, "enchant_dict_add") && get(addToSession, "enchant_dict_add_to_session");
    }
};

namespace {

// Enchant calls this for each dictionary it lists; userData is the constructor's local tag list,
// which outlives the listing call.
void collectTag(const char *const tag, const char *const, const char *const, const char *const, void *userData)
{
    static_cast<QStringList *>(userData)->append(QString::fromUtf8(tag));
}

} // namespace

EnchantSpellChecker::EnchantSpellChecker(const QString &libraryName)
    : m_library(libraryName, 2)
{
    // Kept local until every function is found, so a set m_api means that all its pointers can be
    // called.
    auto api = std::make_unique<Api>();
    if (!m_library.load() || !api->resolve(m_library)) {
        m_unavailable = QStringLiteral("Spelling is off: the Enchant 2 library (libenchant-2-2) is not installed.");
        return;
    }
    m_api = std::move(api);
    m_broker = m_api->brokerInit();
    if (!m_broker) {
        m_unavailable = QStringLiteral("Spelling is off: Enchant could not be started.");
        return;
    }
    QStringList tags;
    m_api->listDicts(static_cast<EnchantBroker *>(m_broker), collectTag, &tags);
    // Two providers (Hunspell and Aspell) may both offer a language, and
    // Aspell lists variants of its dictionaries too.
    m_languages = languageChoices(tags);
    if (m_languages.isEmpty())
        m_unavailable = QStringLiteral("Spelling is off: no dictionary is installed (for example: apt install "
                                       "hunspell-en-us).");
}

EnchantSpellChecker::~EnchantSpellChecker()
{
    // The dictionary belongs to the broker and has to be given back before the broker is freed.
    // m_api is still alive here, as members are destroyed after this body.
    if (!m_api || !m_broker)
        return;
    if (m_dict)
        m_api->freeDict(static_cast<EnchantBroker *>(m_broker), static_cast<EnchantDict *>(m_dict));
    m_api->brokerFree(static_cast<EnchantBroker *>(m_broker));
}

QString EnchantSpellChecker::unavailableReason() const
{
    return m_unavailable;
}

QStringList EnchantSpellChecker::languages() const
{
    return m_languages;
}

QString EnchantSpellChecker::language() const
{
    return m_language;
}

bool EnchantSpellChecker::setLanguage(const QString &tag)
{
    // The tag must be spelled exactly as languages() lists it.
    if (!m_api || !m_broker || !m_languages.contains(tag))
        return false;
    if (tag == m_language && m_dict)
        return true;
    // The new dictionary is requested before the old one is freed, so a failure changes nothing:
    // with "de_DE" open and "en_US" refused, "de_DE" stays in use and false is returned.
    EnchantDict *dict = m_api->requestDict(static_cast<EnchantBroker *>(m_broker), tag.toUtf8().constData());
    if (!dict)
        return false;
    if (m_dict)
        m_api->freeDict(static_cast<EnchantBroker *>(m_broker), static_cast<EnchantDict *>(m_dict));
    m_dict = dict;
    m_language = tag;
    return true;
}

bool EnchantSpellChecker::check(const QString &word)
{
    if (!m_dict || word.isEmpty())
        return true;
    // The size passed on counts bytes, not characters: "für" has 3 characters but 4 bytes. The
    // named array keeps the buffer alive during the call.
    const QByteArray utf8 = word.toUtf8();
    // 0 is a known word; a negative answer is an error, taken as known.
    return m_api->check(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size()) <= 0;
}

QStringList EnchantSpellChecker::suggest(const QString &word)
{
    QStringList result;
    if (!m_dict || word.isEmpty())
        return result;
    const QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char **list = m_api->suggest(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size(), &count);
    if (!list)
        return result;
    for (size_t i = 0; i < count; ++i)
        result << QString::fromUtf8(list[i]);
    // Enchant allocated the list, so Enchant frees it, after the strings have been copied into
    // result.
    m_api->freeStringList(static_cast<EnchantDict *>(m_dict), list);
    return result;
}

void EnchantSpellChecker::add(const QString &word)
{
    if (!m_dict || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    m_api->add(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size());
}

void EnchantSpellChecker::ignore(const QString &word)
{
    if (!m_dict || word.isEmpty())
        return;
    const QByteArray utf8 = word.toUtf8();
    // Accepted for the session of this dictionary, without an entry in the personal word list that
    // add() writes to.
    m_api->addToSession(static_cast<EnchantDict *>(m_dict), utf8.constData(), utf8.size());
}

// The host logger's configuration in the real registry (Wine's, in the test's prefix) and
// TrustedQSL's station file in %APPDATA%: written here with the Win32 API, as the host logger
// and TrustedQSL write them, and read by the program; what the program writes back is read here
// the same way, so that QSettings' own reading cannot hide a value the host logger would not read.

#include "core/Error.h"
#include "hostlog/HostConfigLoader.h"
#include "hostlog/HostSettings.h"
#include "services/TrustedQsl.h"

#include <QDir>
#include <QTest>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shlobj.h>

#include <optional>
#include <string>

using namespace qslsync;

namespace {

const wchar_t* const hostKey = L"Software\\Morvex_Log3";

bool setRegistryText(const wchar_t* subKey, const wchar_t* name, const std::wstring& text) {
    const std::wstring key = std::wstring(hostKey) + L"\\" + subKey;
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text.c_str(),
                           DWORD((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// A text value as the host logger reads it: REG_SZ only; none for a missing value or another type.
std::optional<QString> registryText(const wchar_t* subKey, const wchar_t* name) {
    const std::wstring key = std::wstring(hostKey) + L"\\" + subKey;
    wchar_t text[512];
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(text);
}

QString appDataFolder() {
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path)))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(path));
}

} // namespace

class TestRegistryProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { RegDeleteTreeW(HKEY_CURRENT_USER, hostKey); }
    void cleanup() { init(); }

    void valuesOfTheHostLoggerAreRead() {
        QVERIFY(setRegistryText(L"TfmEditNewQso", L"TrustedQSLPatch",
                                L"C:\\Program Files (x86)\\TrustedQSL\\tqsl.exe"));
        QVERIFY(setRegistryText(L"TfmEditNewQso", L"Freqformat2_Checked", L"True"));
        QVERIFY(setRegistryText(L"TfmEditNewQso", L"Freqformat1_Checked", L"False"));
        QVERIFY(setRegistryText(L"TfmSendQSOstoLotW", L"LotWDate_Date", L"45658"));
        QVERIFY(setRegistryText(L"TfmSendQSOstoLotW", L"eQSLDate_Date", L"45351.5"));

        HostConfig config;
        HostStartup startup;
        LoadEntryWindowValues(config, startup);
        LoadDownloadDates(startup);
        QCOMPARE(startup.trustedQslPath.value_or(QString()),
                 QStringLiteral("C:\\Program Files (x86)\\TrustedQSL\\tqsl.exe"));
        QVERIFY(!config.frequencyFlags[0]);
        QVERIFY(config.frequencyFlags[1]);
        QCOMPARE(startup.lotwDate, QDate(2025, 1, 1));
        QCOMPARE(startup.eqslDate, QDate(2024, 2, 29));
    }

    void aValueTheProgramWritesIsTextTheHostLoggerReads() {
        QVERIFY(setRegistryText(L"TfmSendQSOstoLotW", L"eQSLDate_Date", L"45351"));
        HostSettings(QStringLiteral("Software\\Morvex_Log3\\TfmSendQSOstoLotW"))
            .writeString(QStringLiteral("LotWDate_Date"), QStringLiteral("46000"));
        QCOMPARE(registryText(L"TfmSendQSOstoLotW", L"LotWDate_Date"), QStringLiteral("46000"));
        // The other values of the key stay as they were.
        QCOMPARE(registryText(L"TfmSendQSOstoLotW", L"eQSLDate_Date"), QStringLiteral("45351"));
    }

    void aDateThatIsNoDayNumberIsRefusedWithItsText() {
        QVERIFY(setRegistryText(L"TfmSendQSOstoLotW", L"LotWDate_Date", L"1.1.2025"));
        HostStartup startup;
        try {
            LoadDownloadDates(startup);
            QFAIL("no error for a date that is no day number");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QStringLiteral("'1.1.2025'")),
                     qPrintable(error.message()));
        }
    }

    // Without TQSLDIR, TrustedQSL's station file is the one in the user's application data.
    void theStationFileIsInApplicationData() {
        qunsetenv("TQSLDIR");
        const QString folder = appDataFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(QDir::cleanPath(StationDataFile()),
                 folder + QStringLiteral("/TrustedQSL/station_data"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/TrustedQSL")));
        QFile file(StationDataFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<StationDataFile>\r\n  <StationData name=\"Home QTH\">\r\n"
                   "    <CALL>N0CALL</CALL>\r\n  </StationData>\r\n</StationDataFile>\r\n");
        file.close();
        QCOMPARE(ReadStationLocations(StationDataFile()), QStringList{QStringLiteral("Home QTH")});
        QVERIFY(file.remove());
    }
};

QTEST_GUILESS_MAIN(TestRegistryProfile)
#include "tst_registryprofile.moc"

// Modes of one ADIF mode and of one LoTW mode group, with the shipped Submode.txt.
#include "adif/ModeGroups.h"
#include "core/TextFiles.h"

#include <QtTest>

using namespace qslsync;

// Registers ModeRelation with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// they can carry it as a data column.
Q_DECLARE_METATYPE(ModeRelation)

namespace {

// Builds the groups from Submode.txt under the directory named by QSLSYNC_SOURCE_DIR. Each call
// reads the file again, so every test works from the shipped table as it is on disk.
ModeGroups shippedGroups() {
    return ModeGroups(SubmodeList::fromLines(ReadTextLines(
        qEnvironmentVariable("QSLSYNC_SOURCE_DIR") + QStringLiteral("/data/Submode.txt"))));
}

} // namespace

class TestModeGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the rows expect, Equal means the same mode once case and surrounding blanks are set
    // aside. SameAdifMode means one ADIF mode covers both names, as SSB covers USB and LSB.
    // LotwGroup means one side is a LoTW group name that covers the other, and Unrelated covers
    // everything else.
    void relation_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<ModeRelation>("relation");

        QTest::newRow("same mode, other case and blanks") << "ft8"
                                                          << " FT8 " << ModeRelation::Equal;
        QTest::newRow("submode and its mode") << "BPSK31"
                                              << "PSK" << ModeRelation::SameAdifMode;
        QTest::newRow("two submodes of one mode") << "PSK31"
                                                  << "BPSK31" << ModeRelation::SameAdifMode;
        QTest::newRow("USB and SSB") << "usb"
                                     << "SSB" << ModeRelation::SameAdifMode;
        QTest::newRow("LSB and USB") << "LSB"
                                     << "USB" << ModeRelation::SameAdifMode;
        QTest::newRow("FT4 and MFSK") << "MFSK"
                                      << "FT4" << ModeRelation::SameAdifMode;
        // LotwGroup needs one side to be the group's own name. RTTY and FT8 both fall under DATA,
        // yet the rows below expect them to be Unrelated.
        QTest::newRow("DATA and FT8") << "DATA"
                                      << "FT8" << ModeRelation::LotwGroup;
        QTest::newRow("a submode and DATA") << "JS8"
                                            << "data" << ModeRelation::LotwGroup;
        QTest::newRow("the host logger's CONTEST and DATA") << "CONTEST"
                                                            << "DATA" << ModeRelation::LotwGroup;
        QTest::newRow("PHONE and USB") << "PHONE"
                                       << "USB" << ModeRelation::LotwGroup;
        QTest::newRow("PHONE and digital voice") << "DMR"
                                                 << "PHONE" << ModeRelation::LotwGroup;
        QTest::newRow("IMAGE and SSTV") << "SSTV"
                                        << "IMAGE" << ModeRelation::LotwGroup;
        // CW is both a mode and the name of its own LoTW group, and Equal is the answer expected
        // over LotwGroup.
        QTest::newRow("CW group and CW") << "CW"
                                         << "CW" << ModeRelation::Equal;
        QTest::newRow("two modes of DATA") << "RTTY"
                                           << "FT8" << ModeRelation::Unrelated;
        QTest::newRow("two modes of PHONE") << "FM"
                                            << "SSB" << ModeRelation::Unrelated;
        QTest::newRow("two groups") << "DATA"
                                    << "PHONE" << ModeRelation::Unrelated;
        QTest::newRow("DATA and CW") << "DATA"
                                     << "CW" << ModeRelation::Unrelated;
        QTest::newRow("DATA and a mode of no group") << "DATA"
                                                     << "XYZ" << ModeRelation::Unrelated;
        // An empty mode relates to nothing, not even to a mode that has a group.
        QTest::newRow("an empty mode") << ""
                                       << "FT8" << ModeRelation::Unrelated;
    }

    // Each row is checked in both argument orders, so relation must be symmetric. sameForLotw must
    // be true exactly when the relation is anything other than Unrelated.
    void relation() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(ModeRelation, relation);

        const ModeGroups groups = shippedGroups();
        QCOMPARE(groups.relation(a, b), relation);
        QCOMPARE(groups.relation(b, a), relation);
        QCOMPARE(groups.sameForLotw(a, b), relation != ModeRelation::Unrelated);
    }

    // A submode maps to the group of its mode, a group name maps to itself, and the lower-case
    // "lsb" shows that case is ignored. A mode that LoTW does not know yields an empty group.
    void lotwGroupOf_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("group");

        QTest::newRow("CW") << "CW"
                            << "CW";
        QTest::newRow("a submode of CW") << "PCW"
                                         << "CW";
        QTest::newRow("SSB") << "SSB"
                             << "PHONE";
        QTest::newRow("a submode of SSB") << "lsb"
                                          << "PHONE";
        QTest::newRow("FM") << "FM"
                            << "PHONE";
        QTest::newRow("digital voice") << "C4FM"
                                       << "PHONE";
        QTest::newRow("FT8") << "FT8"
                             << "DATA";
        QTest::newRow("a submode of MFSK") << "FT4"
                                           << "DATA";
        QTest::newRow("a submode of PSK") << "BPSK31"
                                          << "DATA";
        QTest::newRow("SSTV") << "SSTV"
                              << "IMAGE";
        QTest::newRow("a group's own name") << "DATA"
                                            << "DATA";
        QTest::newRow("no mode LoTW knows") << "XYZ"
                                            << "";
    }

    void lotwGroupOf() {
        QFETCH(QString, mode);
        QFETCH(QString, group);

        QCOMPARE(shippedGroups().lotwGroupOf(mode), group);
    }
};

// QTEST_GUILESS_MAIN runs every slot without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestModeGroups)
#include "tst_modegroups.moc"

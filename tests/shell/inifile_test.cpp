/*
 * Checks the INI reader and writer and the settings layer built on it. TKxIniFile tests work on
 * files in a temporary folder owned by each fixture: names match in any case but keep their first
 * spelling, text is saved as UTF-8 while older single-byte files still read, comments and unknown
 * lines survive UpdateFile, values cannot add lines, saved files get mode 0600, missing folders
 * are made and an impossible path throws EKxError. KovaIniTest points TKovaIni at the fixture's
 * file for each test, then checks its key table, encoded storage and how file and database paths
 * are chosen.
 */
#include "kxinifile.h"

#include "codifica.h"
#include "kovaini.h"
#include "kxexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The file's mode bits as the system keeps them.
int ModeOf(const QString& path)
{
    struct stat info {};
    // 07777 keeps the permission, setuid, setgid and sticky bits; -1 means stat failed.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which later checks treat as no content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class IniFileTest : public ::testing::Test {
protected:
    // The temporary folder is removed with the fixture, so each test starts without files.
    QString Path(const QString& name = QStringLiteral("kova.ini")) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, RoundTripKeepsAccentsAndFindsNamesInAnyCase)
{
    {
        // The inner scope ends the writer before a fresh instance reads the saved file back.
        TKxIniFile ini(Path());
        ini.WriteString(QStringLiteral("Posição"), QStringLiteral("Topo"), QStringLiteral("12"));
        ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("KovaWeb"), QStringLiteral("http://ação.com.br/São Paulo"));
        ini.WriteBool(QStringLiteral("Posição"), QStringLiteral("Janela"), true);
        ini.UpdateFile();
    }
    const TKxIniFile ini(Path());
    // Reads use other cases than the writes, so lookup must ignore case in sections and keys.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("POSIÇÃO"), QStringLiteral("TOPO"), -1), 12);
    EXPECT_EQ(ini.ReadString(QStringLiteral("geral"), QStringLiteral("kovaweb"), QString()),
              QStringLiteral("http://ação.com.br/São Paulo"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("posição"), QStringLiteral("janela"), false));
    // Names keep the spelling they were written with.
    EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Posição"), QStringLiteral("GERAL")}));
    EXPECT_TRUE(ReadBytes(Path()).contains("[Posição]"));  // UTF-8
}

TEST_F(IniFileTest, WritingAKeyInAnotherCaseReplacesItsValue)
{
    TKxIniFile ini(Path());
    // The second write finds Empresa through GERAL and EMPRESA and replaces its value without
    // adding a key, so the section still lists one name.
    ini.WriteString(QStringLiteral("Geral"), QStringLiteral("Empresa"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("GERAL"), QStringLiteral("EMPRESA"), QStringLiteral("7"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("geral")), QStringList({QStringLiteral("Empresa")}));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("geral"), QStringLiteral("empresa"), 0), 7);
}

TEST_F(IniFileTest, OldFileInTheWindowsCodePageIsRead)
{
    // Single raw bytes for the accents and CRLF line ends; names and value must still match their
    // Unicode spelling.
    WriteBytes(Path(), QByteArray("[Posi\xE7\xE3o]\r\nTopo=5\r\n[GERAL]\r\nKovaWeb=S\xE3o\r\n"));
    const TKxIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Posição"), QStringLiteral("Topo"), 0), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("KovaWeb"), QString()), QStringLiteral("São"));
}

TEST_F(IniFileTest, CommentsAndUnknownLinesSurviveARewrite)
{
    // The rewrite must keep the leading comment, the comment and stray line in DB and the blank
    // line, add DB2 at the end of DB before that blank line, and trim the spaces around Empresa's
    // name and value.
    WriteBytes(Path(), "; instalado por TI\n[DB]\n; servidor\nDB1=123\nlixo sem igual\n\n[GERAL]\nEmpresa = 3 \n");
    TKxIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 0), 3);
    ini.WriteString(QStringLiteral("DB"), QStringLiteral("DB2"), QStringLiteral("456"));
    ini.UpdateFile();
    EXPECT_EQ(QString::fromUtf8(ReadBytes(Path())),
              QStringLiteral("; instalado por TI\n[DB]\n; servidor\nDB1=123\nlixo sem igual\nDB2=456\n\n"
                             "[GERAL]\nEmpresa=3\n"));
}

TEST_F(IniFileTest, ValuesThatAreNoNumberGiveTheDefault)
{
    // A is text and gives the default 9, B is hex and reads 31, C=0 is false; the empty D keeps
    // ReadBool's default yet reads as an empty string, and only the absent Z gives ReadString's
    // default.
    WriteBytes(Path(), "[S]\nA=abc\nB=0x1F\nC=0\nD=\n");
    const TKxIniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("A"), 9), 9);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("B"), 9), 31);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("C"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("D"), true));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("x")), QString());
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Z"), QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(IniFileTest, AValueCannotBreakIntoANewLine)
{
    TKxIniFile ini(Path());
    // The newlines in the value must not produce a GERAL section when the file is read back.
    ini.WriteString(QStringLiteral("DB"), QStringLiteral("DB1"), QStringLiteral("a\n[GERAL]\nEmpresa=9"));
    ini.UpdateFile();
    const TKxIniFile lido(Path());
    EXPECT_FALSE(lido.SectionExists(QStringLiteral("GERAL")));
}

TEST_F(IniFileTest, FileIsReadableByItsOwnerOnly)
{
    // A new file, and one that was readable by everybody before.
    WriteBytes(Path(QStringLiteral("antigo.ini")), "[DB]\n");
    // These flags make 0644, so the rewrite must also tighten an existing file to 0600.
    QFile::setPermissions(Path(QStringLiteral("antigo.ini")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    for (const QString& name : {QStringLiteral("novo.ini"), QStringLiteral("antigo.ini")}) {
        TKxIniFile ini(Path(name));
        ini.WriteString(QStringLiteral("DB"), QStringLiteral("DB4"), QStringLiteral("123"));
        ini.UpdateFile();
        EXPECT_EQ(ModeOf(Path(name)), 0600) << name.toStdString();
    }
}

TEST_F(IniFileTest, WriteFailureIsAnError)
{
    // A plain file named arquivo blocks the folder the path needs, so UpdateFile must throw.
    WriteBytes(Path(QStringLiteral("arquivo")), "x");
    TKxIniFile ini(Path(QStringLiteral("arquivo/kova.ini")));
    ini.WriteString(QStringLiteral("DB"), QStringLiteral("DB1"), QStringLiteral("1"));
    EXPECT_THROW(ini.UpdateFile(), EKxError);
}

TEST_F(IniFileTest, MissingFolderIsCreated)
{
    // Both folders in the path are missing before the save.
    TKxIniFile ini(Path(QStringLiteral("config/kova/kova.ini")));
    ini.WriteInteger(QStringLiteral("GERAL"), QStringLiteral("Empresa"), 2);
    ini.UpdateFile();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("config/kova/kova.ini"))));
}

class KovaIniTest : public IniFileTest {
protected:
    // Each test points TKovaIni at the fixture's file; clearing it afterwards restores the normal
    // lookup for later tests.
    void SetUp() override { TKovaIni::SetFileName(Path()); }
    void TearDown() override { TKovaIni::SetFileName(QString()); }
};

TEST_F(KovaIniTest, EveryKeyHasItsDefault)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool encoded;
    };
    // The order, defaults and encoded flags of every entry must match this table exactly.
    const Case cases[] = {
        {"DB", "DB1", "", true},           {"DB", "DB2", "", true},
        {"DB", "DB3", "", true},           {"DB", "DB4", "", true},
        {"DB", "DB5", "", true},           {"GERAL", "Empresa", "0", false},
        {"GERAL", "KovaWeb", "", false},   {"GERAL", "AutomacaoPadrao", "0", false},
        {"Posição", "Topo", "0", false},   {"Posição", "Esquerda", "0", false},
        {"Posição", "Largura", "1024", false}, {"Posição", "Comprimento", "768", false},
        {"Posição", "Janela", "1", false}, {"INTEGRACAO", "CP1", "", false},
        {"INTEGRACAO", "CP2", "", false},  {"INTEGRACAO", "Servidor", "", true},
        {"INTEGRACAO", "Banco", "", true}, {"INTEGRACAO", "Usuario", "", true},
        {"INTEGRACAO", "Senha", "", true}, {"PDV", "Terminais", "", false},
        {"LAUDOS", "DB1", "", false},
        {"LAUDOS", "DB2", "", false},      {"LAUDOS", "DB3", "", false},
        {"LAUDOS", "DB4", "", false},      {"LAUDOS", "DB5", "", false},
        {"SEGURANCA", "SenhaPadrao", "", true}, {"SEGURANCA", "SenhaAdministrador", "", true},
    };
    // The count is checked first so the indexed loop cannot step past cases.
    ASSERT_EQ(TKovaIni::Entries().size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < TKovaIni::Entries().size(); ++i) {
        const TKovaIniEntry& entry = TKovaIni::Entries().at(i);
        const Case& c = cases[i];
        EXPECT_EQ(entry.Section, QString::fromUtf8(c.section));
        EXPECT_EQ(entry.Key, QString::fromUtf8(c.key));
        EXPECT_EQ(entry.Default, QString::fromUtf8(c.value)) << c.key;
        EXPECT_EQ(entry.Encoded, c.encoded) << c.key;
        // With no file every key reads as its default.
        EXPECT_EQ(TKovaIni::ReadValue(QString::fromUtf8(c.section).toUpper(), QString::fromUtf8(c.key).toLower()),
                  QString::fromUtf8(c.value));
    }
    // Typed reads parse the defaults: 0, 1024 and 1 as true.
    EXPECT_EQ(TKovaIni::ReadInteger(QStringLiteral("Geral"), QStringLiteral("Empresa")), 0);
    EXPECT_EQ(TKovaIni::ReadInteger(QStringLiteral("Posição"), QStringLiteral("Largura")), 1024);
    EXPECT_TRUE(TKovaIni::ReadBool(QStringLiteral("Posição"), QStringLiteral("Janela")));
}

// The encoded key is stored without its plain text, Decodifica restores it and ReadValue decodes
// it; the plain KovaWeb is stored as given.
TEST_F(KovaIniTest, EncodedKeysAreStoredEncoded)
{
    TKovaIni::WriteValue(QStringLiteral("SEGURANCA"), QStringLiteral("SenhaAdministrador"), QStringLiteral("nova senha"));
    TKovaIni::WriteValue(QStringLiteral("GERAL"), QStringLiteral("KovaWeb"), QStringLiteral("http://os"));
    const TKxIniFile ini(Path());
    const QString stored = ini.ReadString(QStringLiteral("SEGURANCA"), QStringLiteral("SenhaAdministrador"), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("nova")));
    EXPECT_EQ(Decodifica(stored), QStringLiteral("nova senha"));
    EXPECT_EQ(TKovaIni::ReadValue(QStringLiteral("SEGURANCA"), QStringLiteral("SenhaAdministrador")),
              QStringLiteral("nova senha"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("GERAL"), QStringLiteral("KovaWeb"), QString()), QStringLiteral("http://os"));
}

TEST_F(KovaIniTest, FileNameFollowsTheOverrideAndTheEnvironment)
{
    // The SetFileName override comes before KOVA_INI; with both cleared, the name still ends in
    // kova.ini outside the executable's folder.
    EXPECT_EQ(TKovaIni::FileName(), Path());
    TKovaIni::SetFileName(QString());
    qputenv("KOVA_INI", Path(QStringLiteral("outro.ini")).toUtf8());
    EXPECT_EQ(TKovaIni::FileName(), Path(QStringLiteral("outro.ini")));
    qunsetenv("KOVA_INI");
    // The build folder holds no kova.ini: the user's configuration folder.
    EXPECT_TRUE(TKovaIni::FileName().endsWith(QStringLiteral("/kova.ini")));
    EXPECT_NE(QFileInfo(TKovaIni::FileName()).absolutePath(), QCoreApplication::applicationDirPath());
}

TEST_F(KovaIniTest, DefaultDatabaseIsBesideAWritableExecutable)
{
    // The variable is saved and restored so the environment is left as found; an empty saved value
    // is treated as unset.
    const QByteArray saved = qgetenv("KOVA_DATABASE");
    qunsetenv("KOVA_DATABASE");
    // Without KOVA_DATABASE the path is dados/kova.fdb beside the executable; with it, the
    // variable's value is used unchanged.
    EXPECT_EQ(TKovaIni::DefaultDatabasePath(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dados/kova.fdb")));
    qputenv("KOVA_DATABASE", "/srv/kova/empresa.fdb");
    EXPECT_EQ(TKovaIni::DefaultDatabasePath(), QStringLiteral("/srv/kova/empresa.fdb"));
    if (saved.isEmpty())
        qunsetenv("KOVA_DATABASE");
    else
        qputenv("KOVA_DATABASE", saved);
}

}  // namespace

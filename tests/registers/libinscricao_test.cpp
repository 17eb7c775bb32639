#include "libinscricao.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

struct TCasoEstado {
    const char* uf;
    // Right registrations: the state's worked example (masked as the state
    // writes it), others computed by its rule.
    QStringList validas;
    // Wrong ones: a changed check digit, too short, too long, another form.
    QStringList invalidas;
};

// The last digit of a registration changed, whatever its mask.
QString TrocaUltimo(const QString& texto)
{
    QString outro = texto;
    for (int i = outro.size() - 1; i >= 0; --i) {
        if (outro.at(i).isDigit()) {
            outro[i] = QChar(u'0' + (outro.at(i).unicode() - u'0' + 1) % 10);
            break;
        }
    }
    return outro;
}

QString SoDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto) {
        if (c.isDigit() || c.isLetter())
            digitos += c;
    }
    return digitos;
}

TEST(ValidaInscricaoEstadual, EveryStateByItsPublishedRule)
{
    const TCasoEstado casos[] = {
        {"AC", {"01.004.823/001-12", "0198765432134"}, {"010048230011", "01004823001123"}},
        {"AL", {"24.000.004-8", "243123450"}, {"24000004", "2400000480"}},
        {"AM", {"04.123.456-1"}, {"04123456", "0412345610"}},
        // Amapá: the three ranges of the constant (p 5, p 9 with d 1, p 0).
        {"AP", {"03.012.345-9", "030180009", "030500001"}, {"03012345", "0301234590"}},
        // Bahia: eight digits by modulus 10 and 11, and the nine-digit form.
        {"BA", {"123456-63", "612345-57", "72345642", "1000003-06", "071234500"}, {"1234566", "1000003060"}},
        {"CE", {"06000001-5", "061234567"}, {"06000001", "0600000150"}},
        {"DF", {"07.300.001.001-09", "0741234500168"}, {"073000010010", "07300001001090"}},
        {"ES", {"082.560.68-4"}, {"08256068", "0825606840"}},
        // Goiás: a remainder 1 gives 1 inside the old range and 0 outside it.
        {"GO", {"10.987.654-7", "101031051", "102000000", "151234566", "110944020", "110944021"},
         {"101031050", "102000001", "10987654", "1098765470"}},
        {"MA", {"12.000.038-5", "123456789"}, {"12000038", "1200003850"}},
        {"MS", {"28.312.345-1"}, {"28312345", "2831234510"}},
        // Mato Grosso: eleven digits, leading zeros optional.
        {"MT", {"0013000001-9", "130000019", "00132050501", "132050501"}, {"000130000019", "0"}},
        {"MG", {"062.307.904/0081", "4310454390142"}, {"062307904008", "06230790400810"}},
        {"PA", {"15-999999-5", "150123450"}, {"15999999", "1599999950"}},
        {"PB", {"16123456-9"}, {"16123456", "1612345690"}},
        {"PR", {"123.45678-50", "9012345663"}, {"123456785", "12345678500"}},
        // Pernambuco: the nine-digit form and the fourteen-digit one.
        {"PE", {"0321418-40", "028846230", "18.1.001.0000004-9", "18100100001231"},
         {"03214184", "0321418400", "1810010000004", "181001000000490"}},
        {"PI", {"19.301.656-7", "191234567"}, {"19301656", "1930165670"}},
        {"RJ", {"99.999.99-3", "85123459"}, {"9999999", "999999930"}},
        // Rio Grande do Norte: nine and ten digits.
        {"RN", {"20.040.040-1", "20.0.040.040-0", "201234564"}, {"20040040", "20004004001"}},
        {"RS", {"224/3658792", "0960123458"}, {"224365879", "22436587920"}},
        // Rondônia: leading zeros optional; a remainder 0 gives 1; far above 2^31.
        {"RO", {"0000000062521-3", "625213", "00000000010031", "10031", "99999999999997"},
         {"10030", "000000000625213", "99999999999990"}},
        {"RR", {"24006628-1", "241234568"}, {"24006628", "2400662810"}},
        {"SC", {"251.040.852", "255123450"}, {"25104085", "2510408520"}},
        {"SE", {"27123456-3", "270123458"}, {"27123456", "2712345630"}},
        {"SP", {"110.042.490.114", "535009160005"}, {"11004249011", "1100424901140"}},
        // Tocantins: nine digits, and eleven with the kind of registration not weighted.
        {"TO", {"29.01.022783-6", "29021234569", "29991234569", "291234569"},
         {"29041234569", "2901022783", "290102278360"}},
    };
    int estados = 0;
    for (const TCasoEstado& caso : casos) {
        ++estados;
        const QString uf = QString::fromLatin1(caso.uf);
        for (const QString& valida : caso.validas) {
            EXPECT_TRUE(ValidaInscricaoEstadual(uf, valida)) << caso.uf << " " << qPrintable(valida);
            EXPECT_TRUE(ValidaInscricaoEstadual(uf, SoDigitos(valida))) << caso.uf << " bare " << qPrintable(valida);
            if (SoDigitos(valida) != QLatin1String("110944020") && SoDigitos(valida) != QLatin1String("110944021"))
                EXPECT_FALSE(ValidaInscricaoEstadual(uf, TrocaUltimo(valida))) << caso.uf << " changed " << qPrintable(valida);
        }
        for (const QString& invalida : caso.invalidas)
            EXPECT_FALSE(ValidaInscricaoEstadual(uf, invalida)) << caso.uf << " " << qPrintable(invalida);
    }
    EXPECT_EQ(estados, 27);
}

TEST(ValidaInscricaoEstadual, StateCodeIsTrimmedAndUpperCased)
{
    EXPECT_TRUE(ValidaInscricaoEstadual(QStringLiteral(" sp "), QStringLiteral("110.042.490.114")));
    EXPECT_FALSE(ValidaInscricaoEstadual(QStringLiteral("sp"), QStringLiteral("110.042.490.115")));
    // Foreign parties and parties without a state have no rule to be held to.
    EXPECT_TRUE(ValidaInscricaoEstadual(QStringLiteral("EX"), QStringLiteral("12345")));
    EXPECT_TRUE(ValidaInscricaoEstadual(QStringLiteral("ex"), QStringLiteral("ABC-1")));
    EXPECT_TRUE(ValidaInscricaoEstadual(QString(), QStringLiteral("12345")));
    EXPECT_TRUE(ValidaInscricaoEstadual(QStringLiteral("  "), QStringLiteral("12345")));
    // Any other code is not a state.
    EXPECT_FALSE(ValidaInscricaoEstadual(QStringLiteral("XX"), QStringLiteral("110042490114")));
    EXPECT_FALSE(ValidaInscricaoEstadual(QStringLiteral("S"), QStringLiteral("110042490114")));
    EXPECT_FALSE(ValidaInscricaoEstadual(QStringLiteral("AM*CE"), QStringLiteral("041234561")));
}

TEST(ValidaInscricaoEstadual, ExemptEmptyLettersAndStrayCharacters)
{
    struct Caso {
        const char* uf;
        const char* inscricao;
        bool valida;
    } casos[] = {
        {"SP", "", true},
        {"MG", "   ", true},
        {"RS", "ISENTO", true},
        {"RS", " isento ", true},
        {"BA", "Isento", true},
        {"RS", "ISENTA", false},
        // São Paulo's rural producer, by its own rule.
        {"SP", "P-01100424.3/002", true},
        {"SP", "p011004243002", true},
        {"SP", "P-01100424.4/002", false},
        {"SP", "P-0110042.3/002", false},
        {"SP", "P", false},
        // The "P" form belongs to São Paulo only; other letters are no registration.
        {"MG", "P-01100424.3/002", false},
        {"SP", "X110042490114", false},
        {"RJ", "A9999993", false},
        // A stray character after a leading digit is a wrong registration, not an error.
        {"SP", "110042490114A", false},
        {"SP", "110042#490114", false},
        {"RO", "6252x13", false},
        {"RS", "224_3658792", false},
        // Masks are only ".", "-", "/" and blanks.
        {"RS", "224 365879-2", true},
        {"SP", "-.-/", false},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(ValidaInscricaoEstadual(QString::fromLatin1(caso.uf), QString::fromLatin1(caso.inscricao)),
                  caso.valida)
            << caso.uf << " '" << caso.inscricao << "'";
    }
}

} // namespace

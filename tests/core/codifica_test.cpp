/*
 * Tests the reversible digit encoding. Codifica turns text into digits and Decodifica reads them
 * back, running a check that turns most altered input into the warning text KxTextoModificado.
 * DecodificaIntegro reports a failed check as an empty optional instead of that text. The tests
 * cover round trips, the stored length, how encodings of one text vary, single-digit tampering,
 * malformed input and the two halves the whole encoding is built from.
 */
#include "codifica.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>

namespace {

// Inputs for the round trip: empty, short, accented, punctuation, characters with long codes and a
// long run; each must come back trimmed.
const QString kTextos[] = {
    QString(),
    QStringLiteral("a"),
    QStringLiteral("quetzo"),
    QStringLiteral("SYSDBA"),
    QStringLiteral("192.168.0.10"),
    QStringLiteral("/home/usuário/dados/kova.fdb"),
    QStringLiteral("São Paulo, ação, coração, ÂÊÔÇ"),
    QStringLiteral("aspas ' e \" e ; = [seção]"),
    QStringLiteral("euro € e ϧ"),  // codes past three digits, and the escape code itself
    QString(300, QLatin1Char('x')),
};

TEST(Codifica, RoundTripKeepsTheTrimmedText)
{
    for (const QString& texto : kTextos) {
        const QString codigos = Codifica(texto);
        // Decoding drops leading and trailing spaces, so the expected value is the trimmed input.
        EXPECT_EQ(Decodifica(codigos), texto.trimmed()) << texto.toStdString();
    }
    EXPECT_EQ(Decodifica(Codifica(QStringLiteral("  senha  "))), QStringLiteral("senha"));
}

TEST(Codifica, StoredFormIsDigitsOfTheDocumentedLength)
{
    EXPECT_EQ(Codifica(QStringLiteral("quetzo")).size(), 36);
    for (int n = 0; n <= 40; ++n) {
        const QString codigos = Codifica(QString(n, QLatin1Char('k')));
        // Expected digit count for n characters. For "quetzo", n = 6 gives (18 + 4) / 2 + 1 = 12
        // groups, and 3 × 12 = 36 digits, as checked above.
        const int scrambled = (3 * n + 3 + 1) / 2 + 1;
        EXPECT_EQ(codigos.size(), 3 * scrambled) << n;
        for (QChar c : codigos)
            ASSERT_TRUE(c.isDigit());
    }
}

TEST(Codifica, SameTextEncodesDifferentlyAndAlwaysDecodes)
{
    QSet<QString> formas;
    for (int i = 0; i < 50; ++i) {
        const QString codigos = Codifica(QStringLiteral("Ação123"));
        formas.insert(codigos);
        ASSERT_EQ(Decodifica(codigos), QStringLiteral("Ação123"));
    }
    EXPECT_GT(formas.size(), 5);
}

TEST(Codifica, ChangedDigitsNeverGiveTheValue)
{
    const QString original = QStringLiteral("masterkey");
    const QString codigos = Codifica(original);
    int marcados = 0;
    for (int i = 0; i < codigos.size(); ++i) {
        for (int delta = 1; delta <= 9; ++delta) {
            QString alterado = codigos;
            // Puts each of the other nine digit values at position i in turn.
            alterado[i] = QChar('0' + (codigos.at(i).digitValue() + delta) % 10);
            const QString resultado = Decodifica(alterado);
            ASSERT_NE(resultado, original) << i << " " << delta;
            if (resultado == KxTextoModificado)
                ++marcados;
        }
    }
    // Nearly every change is caught by the check; none passes as the value.
    EXPECT_GT(marcados, codigos.size() * 9 * 9 / 10);
}

TEST(Codifica, MalformedInputDecodesToTheWarningText)
{
    EXPECT_EQ(Decodifica(QStringLiteral("12a456789")), KxTextoModificado);
    EXPECT_EQ(Decodifica(QStringLiteral("1234")), KxTextoModificado);
    EXPECT_EQ(Decodifica(QStringLiteral("000000000")), KxTextoModificado);
    const QString codigos = Codifica(QStringLiteral("abc"));
    // Dropping the last three digits of a valid encoding must fail the check.
    EXPECT_EQ(Decodifica(codigos.left(codigos.size() - 3)), KxTextoModificado);
    // Empty input decodes to empty, not to the warning text.
    EXPECT_EQ(Decodifica(QString()), QString());
}

// Where a value is compared, a failed check must be told from any text.
TEST(Codifica, IntactDecodingTellsAFailureFromTheWarningText)
{
    const QString aviso = Codifica(KxTextoModificado);
    // The warning text itself, properly encoded, decodes intact, which Decodifica alone could not
    // tell apart from a failure.
    EXPECT_EQ(DecodificaIntegro(aviso), std::optional<QString>(KxTextoModificado));
    EXPECT_EQ(DecodificaIntegro(Codifica(QStringLiteral("kova"))), std::optional<QString>(QStringLiteral("kova")));
    EXPECT_EQ(DecodificaIntegro(QString()), std::optional<QString>(QString()));
    // The first change of one digit that the check catches.
    QString alterado;
    const QString original = Codifica(QStringLiteral("kova"));
    // Both loops stop at the first caught change; the assert below requires that one exists.
    for (int i = 0; i < original.size() && alterado.isEmpty(); ++i) {
        for (int delta = 1; delta <= 9 && alterado.isEmpty(); ++delta) {
            QString candidato = original;
            candidato[i] = QChar('0' + (original.at(i).digitValue() + delta) % 10);
            if (Decodifica(candidato) == KxTextoModificado)
                alterado = candidato;
        }
    }
    ASSERT_FALSE(alterado.isEmpty());
    for (const QString& falho : {alterado, QStringLiteral("12a456789"), QStringLiteral("1234"),
                                 QStringLiteral("000000000")}) {
        EXPECT_FALSE(DecodificaIntegro(falho).has_value()) << falho.toStdString();
        EXPECT_EQ(Decodifica(falho), KxTextoModificado);
    }
}

TEST(Codifica, HalvesComposeToTheWholeEncoding)
{
    EXPECT_EQ(TextoParaCodigos(QStringLiteral("Aé")), QStringLiteral("065233"));
    EXPECT_EQ(CodigosParaTexto(QStringLiteral("065233")), QStringLiteral("Aé"));
    const QString cifrado = CifraTexto(QStringLiteral("kova"));
    EXPECT_EQ(DecifraTexto(cifrado), QStringLiteral("kova"));
    // The digit form of CifraTexto's output decodes back to the original, so the full decoding is
    // CodigosParaTexto followed by DecifraTexto.
    EXPECT_EQ(Decodifica(TextoParaCodigos(cifrado)), QStringLiteral("kova"));
}

}  // namespace

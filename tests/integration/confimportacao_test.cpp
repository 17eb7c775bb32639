// The checks of the party register after an import: each check as a row
// that fails it alone, the captions in ERRO, rows that pass dropped.
#include "confimportacaohandle.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "testdatabase.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A party whose every check passes, and one address of it; each case changes
// one value of the party (ALLCLIFOR) or of the address (ALLENDCLIFOR).
QStringList Parte(int n, const QString& campoParte, const QString& valorParte, const QString& campoEnd,
                  const QString& valorEnd)
{
    // Offsetting the key by 7000 keeps these parties apart from the starting database's. Executa
    // subtracts 7000 again and ignores anything outside 1 to 999, so n must stay in that range.
    const int chave = 7000 + n;
    // Values are SQL literals: text carries its own quotes, so a case can pass NULL or a number
    // unquoted.
    QMap<QString, QString> parte{{"PK_CLIFOR", QString::number(chave)},
                                 {"NOME", QStringLiteral("'Parte %1'").arg(chave)},
                                 {"CLIENTE", "'1'"},
                                 {"TIPOPESSOA", "'J'"},
                                 {"CPF", "'11222333000181'"},
                                 {"FONE", "'1133334444'"},
                                 {"FK_ATIVIDADEEMPRESA", "901"}};
    // The address key is ten times the party key; for example n = 1 gives 70010, which a later
    // case updates directly.
    QMap<QString, QString> endereco{{"PK_ENDCLIFOR", QString::number(chave * 10)},
                                    {"FK_CLIFOR", QString::number(chave)},
                                    {"ENDERECO", "'Rua A'"},
                                    {"NUMERO", "'10'"},
                                    {"CEP", "'01001000'"},
                                    {"BAIRRO", "'Centro'"},
                                    {"FK_MUNICIPIO", "800001"},
                                    {"FK_UF", "'SP'"},
                                    {"FK_PAIS", "1058"},
                                    {"CNPJ_CPF", "'11222333000181'"},
                                    {"IE", "'ISENTO'"}};
    // An empty field name keeps the defaults; any other name replaces that column's value or adds
    // the column.
    if (!campoParte.isEmpty())
        parte[campoParte] = valorParte;
    if (!campoEnd.isEmpty())
        endereco[campoEnd] = valorEnd;
    // QMap keys() and values() both come in key order, so the column names and the values line up.
    auto insere = [](const char* tabela, const QMap<QString, QString>& v) {
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(tabela), v.keys().join(u','), v.values().join(u','));
    };
    // The party's statement comes before the address statement that names it in FK_CLIFOR.
    return {insere("ALLCLIFOR", parte), insere("ALLENDCLIFOR", endereco)};
}

class ConfImportacao : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A silent wait sink keeps progress calls from showing anything; the previous sink is kept
        // in m_espera and restored in TearDown.
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        // Activity 901 and municipality 800001, which has an IBGE code, back Parte's defaults.
        // Municipality 800002 has no CODIBGE and serves the IBGE case.
        m_db.Execute({"INSERT INTO ALLATIVIDADEEMPRESA (PK_ATIVIDADEEMPRESA, DESCRICAO) VALUES (901, 'Comércio')",
                      "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, CODIBGE) VALUES (800001, 'Cidade', 'SP', "
                      "'3550308')",
                      "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (800002, 'Sem IBGE', 'SP')"});
    }
    void TearDown() override { KxSetWaitSink(m_espera); }

    // ERRO of every row kept, by party key ("a|b" for two rows of a party).
    QMap<int, QString> Executa(const QVector<bool>& marcadas)
    {
        TConfImportacaoHandle h;
        // marcadas holds one flag per TVerificacao and is sized by vQuantidade.
        h.Executa(marcadas);
        QMap<int, QString> erros;
        TKxDataSet* d = h.GetDataSet();
        for (d->First(); !d->Eof(); d->Next()) {
            const int chave = d->FieldByName(QStringLiteral("CODIGO"))->AsInteger() - 7000;
            if (chave <= 0 || chave > 999)
                continue;  // the parties of the starting database
            const QString erro = d->FieldByName(QStringLiteral("ERRO"))->AsString();
            // A party with two kept rows gets both texts joined by '|' in the dataset's order.
            erros[chave] = erros.contains(chave) ? erros[chave] + u'|' + erro : erro;
        }
        return erros;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
};

TEST_F(ConfImportacao, CadaVerificacaoApontaSoSuaFalha)
{
    using V = TConfImportacaoHandle;
    const struct {
        const char* CampoParte;
        const char* ValorParte;
        const char* CampoEnd;
        const char* ValorEnd;
        V::TVerificacao Falha;
    } casos[] = {
        {"CPF", "'11222333000180'", "", "", V::vCNPJCPF},
        {"CPF", "'1122233300018A'", "", "", V::vCNPJCPF},  // a letter fails, it does not end the run
        {"CPF", "NULL", "", "", V::vCNPJCPF},
        {"", "", "FK_MUNICIPIO", "800002", V::vCodIBGE},
        {"FK_ATIVIDADEEMPRESA", "NULL", "", "", V::vAtividade},
        {"FONE", "'3333444'", "", "", V::vTelefone},
        {"FONE", "'01133334444'", "", "", V::vTelefone},
        {"", "", "ENDERECO", "'ENDERECO NÃO INFORMADO'", V::vEndereco},
        {"", "", "NUMERO", "'00000'", V::vNumero},
        {"", "", "CEP", "'0100100'", V::vCep},
        {"", "", "BAIRRO", "NULL", V::vBairro},
        {"", "", "FK_UF", "NULL", V::vUF},
        {"", "", "FK_PAIS", "NULL", V::vPais},
        {"", "", "CNPJ_CPF", "'11111111111'", V::vCNPJEndereco},
        {"", "", "IE", "'123'", V::vIE},
    };
    // Party 1 passes every check and must be dropped; the cases take keys from 2 upward in list
    // order.
    QStringList sql = Parte(1, "", "", "", "");  // passes everything: dropped
    int chave = 2;
    for (const auto& c : casos)
        sql << Parte(chave++, QString::fromUtf8(c.CampoParte), QString::fromUtf8(c.ValorParte),
                     QString::fromUtf8(c.CampoEnd), QString::fromUtf8(c.ValorEnd));
    // A foreigner without a document, an individual without IE.
    sql << Parte(chave++, "TIPOPESSOA", "'E'", "", "") << QStringLiteral("UPDATE ALLCLIFOR SET CPF = NULL WHERE PK_CLIFOR = %1").arg(7000 + chave - 1);
    // The UPDATE above uses 7000 + chave − 1 because chave++ has already moved past the foreigner.
    // With 15 cases the foreigner is key 17, and this individual without IE is key 18.
    sql << Parte(chave++, "TIPOPESSOA", "'F'", "IE", "NULL");
    m_db.Execute(sql);

    // Every check is marked, so each case row must fail exactly its own check and no other.
    const QMap<int, QString> erros = Executa(QVector<bool>(V::vQuantidade, true));
    // Restart at 2 to walk the same keys; after the loop, chave is the foreigner's key again.
    chave = 2;
    for (const auto& c : casos) {
        // A single failure reads as its caption followed by one blank.
        EXPECT_EQ(erros.value(chave), V::Legenda(c.Falha) + u' ')
            << c.CampoParte << c.CampoEnd << " " << chave;
        ++chave;
    }
    EXPECT_FALSE(erros.contains(1));
    EXPECT_FALSE(erros.contains(chave));      // "E" is never flagged by the document check
    EXPECT_FALSE(erros.contains(chave + 1));  // IE only for "J"
    // Only the case rows are kept: the passing party, the foreigner and the individual are all
    // dropped.
    EXPECT_EQ(erros.size(), int(std::size(casos)));
}

TEST_F(ConfImportacao, DuasFalhasDuasLinhasENenhumaMarcada)
{
    // Party 7001 gets a NULL CEP; its address key is 70010.
    m_db.Execute(Parte(1, "", "", "CEP", "NULL"));
    // The same address also loses BAIRRO, and a second address of 7001 with an empty NUMERO adds a
    // second row.
    m_db.Execute({"UPDATE ALLENDCLIFOR SET BAIRRO = NULL WHERE PK_ENDCLIFOR = 70010",
                  "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, NUMERO, CEP, BAIRRO, FK_MUNICIPIO, FK_UF, "
                  "FK_PAIS, CNPJ_CPF, IE) VALUES (70011, 7001, 'Rua B', '', '01001000', 'Centro', 800001, 'SP', 1058, "
                  "'11222333000181', 'ISENTO')"});
    QVector<bool> todas(TConfImportacaoHandle::vQuantidade, true);
    // Within one row, each caption is followed by " ," and the last comma is removed, so the text
    // ends in a blank. The rows of one party are joined by '|'.
    EXPECT_EQ(Executa(todas).value(1), QStringLiteral("CEP Inválido ,Bairro Inválido |Número Inválido do Endereço "));
    // With no check marked every row passes, so nothing is kept.
    EXPECT_TRUE(Executa(QVector<bool>(TConfImportacaoHandle::vQuantidade, false)).isEmpty());
}

TEST_F(ConfImportacao, ParteSemNadaFalhaTodasAsTreze)
{
    // This party has no address, document, phone or activity; the expected text lists every
    // caption in enum order.
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (7003, 'Vazia', '1', 'J')"});
    QString esperado;
    for (int v = 0; v < TConfImportacaoHandle::vQuantidade; ++v)
        esperado += TConfImportacaoHandle::Legenda(TConfImportacaoHandle::TVerificacao(v)) + QStringLiteral(" ,");
    // Chopping the last comma leaves the trailing blank, the same form as the two-failure row
    // above.
    esperado.chop(1);
    EXPECT_EQ(Executa(QVector<bool>(TConfImportacaoHandle::vQuantidade, true)).value(3), esperado);
}

TEST(ConfImportacaoDocumento, DigitosVerificadores)
{
    // The cases are eleven-digit CPF and fourteen-digit CNPJ numbers with their check digits.
    // Wrong check digits, all-equal digits, punctuation, a short number, a letter and an empty
    // string must all be rejected.
    const struct {
        const char* Documento;
        bool Valido;
    } casos[] = {{"11222333000181", true}, {"11222333000180", false}, {"12345678909", true},
                 {"12345678900", false},   {"11111111111", false},    {"123.456.789-09", false},
                 {"1234567890", false},    {"1122233300018A", false}, {"", false}};
    for (const auto& c : casos)
        EXPECT_EQ(TConfImportacaoHandle::ValidaCNPJCPF(QLatin1String(c.Documento)), c.Valido) << c.Documento;
}

}  // namespace

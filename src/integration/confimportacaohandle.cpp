/*
 * Checks the client and supplier register after an import. The listing statement from TClienteDAO
 * is wrapped so its ERRO column is wide enough, and each row is tested against the checks the
 * caller marked. Failing rows keep the failed captions in ERRO, and the others are deleted from
 * the data set. ValidaCNPJCPF applies the modulo-11 check digits through DigitoModulo11, and
 * Legenda gives each check's caption.
 */
#include "confimportacaohandle.h"

#include "clientedao.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"
#include "libinscricao.h"

namespace {

int DigitoModulo11(const QString& numero, const QVector<int>& pesos)
{
    // Each weight multiplies the digit at the same index, so the weight count decides how many
    // leading digits count: 9 for the first CPF digit, 12 for the first CNPJ digit. A sum of 162
    // leaves 8 and gives 3; a sum of 154 leaves 0 and gives 0.
    int soma = 0;
    for (int i = 0; i < pesos.size(); ++i)
        soma += (numero.at(i).unicode() - u'0') * pesos.at(i);
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

TConfImportacaoHandle::TConfImportacaoHandle()
    : m_dados(std::make_unique<TKxDataSet>())
{
}

TConfImportacaoHandle::~TConfImportacaoHandle() = default;

QString TConfImportacaoHandle::Legenda(TVerificacao verificacao)
{
    // Sized by vQuantidade and read by index, so the captions must stay in the enum's order.
    static const char* const kLegendas[vQuantidade] = {"CNPJ/CPF Inválido",
                                                       "Código IBGE Inválido",
                                                       "Atividade da Empresa Inválida",
                                                       "Telefone Inválido",
                                                       "Endereço Inválido",
                                                       "Número Inválido do Endereço",
                                                       "CEP Inválido",
                                                       "Bairro Inválido",
                                                       "Município Inválido",
                                                       "UF Inválido",
                                                       "País Inválido",
                                                       "CNPJ do Endereço Inválido",
                                                       "IE do Endereço Inválido"};
    // A value outside the enum, vQuantidade included, gives an empty caption.
    return verificacao >= 0 && verificacao < vQuantidade ? QString::fromUtf8(kLegendas[verificacao]) : QString();
}

// The published modulo-11 rules of the Receita Federal for the CPF and the
// CNPJ: a remainder below 2 gives 0, any other r gives 11 - r.
bool TConfImportacaoHandle::ValidaCNPJCPF(const QString& documento)
{
    if (documento.size() != 11 && documento.size() != 14)
        return false;
    for (QChar c : documento)
        if (c < u'0' || c > u'9')
            return false;
    // A single repeated digit would otherwise pass: eleven zeros sum to 0, and both check digits
    // then come out as 0.
    if (documento.count(documento.at(0)) == documento.size())
        return false;
    QVector<int> pesos1, pesos2;
    if (documento.size() == 11) {
        pesos1 = {10, 9, 8, 7, 6, 5, 4, 3, 2};
        // The second weights cover one more digit, the first check digit as written in the text
        // rather than the one computed.
        pesos2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    } else {
        pesos1 = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        pesos2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    }
    const int d1 = DigitoModulo11(documento, pesos1);
    const int d2 = DigitoModulo11(documento, pesos2);
    const qsizetype n = documento.size();
    return documento.at(n - 2).unicode() - u'0' == d1 && documento.at(n - 1).unicode() - u'0' == d2;
}

void TConfImportacaoHandle::Executa(const QVector<bool>& marcadas)
{
    TKxDataSet* d = m_dados.get();
    d->Close();
    // The listing's ERRO holds 255 characters; a row failing every check
    // needs more: the column is widened so that no row ends the run.
    TSqlComando sql = TClienteDAO::SqlConferenciaImportacao();
    sql.Sql = QStringLiteral("SELECT L.CODIGO, L.NOME, L.REFERENCIA, L.CPF, L.FK_ATIVIDADEEMPRESA, L.FONE, L.TIPOPESSOA, "
                             "L.CNPJ_CPF, L.CEP, L.BAIRRO, L.ENDERECO, L.NUMERO, L.FK_UF, L.IE, L.MUNICIPIO, L.CODIBGE, "
                             "L.NOMEPAIS, L.DESCRICAO, CAST(L.ERRO AS VARCHAR(400)) AS ERRO FROM (") +
              sql.Sql + QStringLiteral(") L");
    sql.AplicaEm(d);
    d->Open();
    for (int i = 0; i < d->FieldCount(); ++i) {
        TKxField* f = d->Fields(i);
        const QString nome = f->FieldName().toUpper();
        // Only code, name and error stay visible; the other columns are still read by the checks
        // below.
        f->Visible = nome == QLatin1String("CODIGO") || nome == QLatin1String("NOME") || nome == QLatin1String("ERRO");
    }
    auto texto = [d](const char* campo) {
        TKxField* f = d->FieldByName(QLatin1String(campo));
        return f->IsNull() ? QString() : f->AsString().trimmed();
    };
    // value() gives false past the vector's end, so a shorter vector leaves the later checks off.
    auto marcada = [&marcadas](TVerificacao v) { return marcadas.value(v, false); };
    TKxWaitGuard espera(QStringLiteral("Aguarde... Carregando"), d->RecordCount());
    d->First();
    while (!d->Eof()) {
        const QString tipo = texto("TIPOPESSOA");
        const QString fone = texto("FONE");
        const QString ie = texto("IE");
        // Every check is computed for every row, and only the marked ones count. A phone of 7
        // characters, or one beginning with 0, fails, and a CEP must be exactly 8 characters. The
        // IE is checked only for a "J" party that is not "ISENTO", with commas, points, slashes
        // and hyphens removed, against the row's UF.
        const bool falha[vQuantidade] = {
            tipo != QLatin1String("E") && (texto("CPF").isEmpty() || !ValidaCNPJCPF(texto("CPF"))),
            texto("CODIBGE").isEmpty(),
            texto("DESCRICAO").isEmpty(),
            fone.isEmpty() || fone.size() <= 7 || fone.startsWith(u'0'),
            texto("ENDERECO").isEmpty() || texto("ENDERECO") == QStringLiteral("ENDERECO NÃO INFORMADO"),
            texto("NUMERO").isEmpty() || texto("NUMERO") == QLatin1String("00000"),
            texto("CEP").isEmpty() || texto("CEP").size() != 8,
            texto("BAIRRO").isEmpty(),
            texto("MUNICIPIO").isEmpty(),
            texto("FK_UF").isEmpty(),
            texto("NOMEPAIS").isEmpty(),
            texto("CNPJ_CPF").isEmpty() || !ValidaCNPJCPF(texto("CNPJ_CPF")),
            tipo == QLatin1String("J") && ie != QLatin1String("ISENTO") &&
                (ie.isEmpty() || !ValidaInscricaoEstadual(texto("FK_UF"), RemoveChars(ie, QStringLiteral(",./-")))),
        };
        QString erro;
        for (int v = 0; v < vQuantidade; ++v)
            if (marcada(TVerificacao(v)) && falha[v])
                erro += Legenda(TVerificacao(v)) + QStringLiteral(" ,");
        if (!erro.isEmpty()) {
            // Each caption was followed by " ,"; chop drops only the last comma, so two failures
            // read "CEP Inválido ,Bairro Inválido " with a trailing blank.
            erro.chop(1);
            d->Edit();
            d->FieldByName(QStringLiteral("ERRO"))->SetAsString(erro);
            d->Post();
            // Next is called only for a kept row; after Delete the loop reads whichever row the
            // data set then stands on.
            d->Next();
        } else {
            d->Delete();
        }
        KxWaitStep();
    }
    d->First();
}

#include "titulobaixa.h"

#include "fincampos.h"
#include "findatas.h"
#include "fintravatitulo.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"

titulo::TValoresBaixa TTituloBaixa::Valores()
{
    return titulo::LeBaixa(m_lado, GetValidQry());
}

TKxDecimal TTituloBaixa::TotalAcrescimos()
{
    return Valores().TotalAcrescimos();
}

TKxDecimal TTituloBaixa::TotalDeducoes()
{
    return Valores().TotalDeducoes();
}

TKxDecimal TTituloBaixa::ValorLiquido()
{
    return Valores().ValorLiquido();
}

TKxDecimal TTituloBaixa::ValorBruto()
{
    return Valores().Bruto;
}

titulo::TValoresTitulo TTituloBaixa::ValoresTitulo()
{
    return titulo::LeTitulo(m_lado, fintravatitulo::DadosTitulo(m_titulo), TKxDecimal(0, 4));
}

int TTituloBaixa::TipoBaixa()
{
    const titulo::TValoresBaixa baixa = Valores();
    // The renegotiation's kind needs no title.
    if (baixa.Numero == QLatin1String("RENEGOCIADO"))
        return CodigoSituacao(TSituacaoTitulo::Renegociado);
    return CodigoSituacao(titulo::TipoBaixa(baixa, ValoresTitulo().Saldo()));
}

bool TTituloBaixa::VerificaUsuario(qint64 usuario)
{
    const auto linhas = kxsql::Select(Connection(),
                                      QStringLiteral("SELECT 1 FROM WFCOOPERADOR WHERE PK_COOPERADOR = :K"),
                                      {{"K", usuario}});
    if (linhas.isEmpty())
        throw EKxError(fincampos::U("-Usuário ID [") + QString::number(usuario) +
                       fincampos::U("] inexistente na tabela de Usuários [\"WFCOOPERADOR\"]"));
    return true;
}

QDate TTituloBaixa::DataOperadora(const QDate& data, int diaPagtoOperadora, int diasCredito)
{
    return TFinDatas::DataOperadora(data, diaPagtoOperadora, diasCredito);
}

void TTituloBaixa::ValidField(const QString& fieldName, bool allFields)
{
    try {
        ValidaCampos(fieldName, allFields);
    } catch (const EKxError& e) {
        throw EKxError(fincampos::U("-Erro na validação das informações !\r\n>> ") + e.Message());
    }
}

namespace {

void SetaValor(TKxDataSet* ds, const char* campo, const std::optional<TKxDecimal>& valor)
{
    if (valor)
        ds->FieldByName(QString::fromLatin1(campo))->SetAsBCD(*valor);
}

void SetaTexto(TKxDataSet* ds, const char* campo, const QString& texto)
{
    if (!texto.isEmpty())
        ds->FieldByName(QString::fromLatin1(campo))->SetAsString(texto);
}

} // namespace

void TTituloBaixa::Lanca(const titulo::TLancamento& lancamento)
{
    Insert();
    TKxDataSet* b = DataSet();
    const auto campo = [b](const char* nome) { return b->FieldByName(QString::fromLatin1(nome)); };
    campo(m_lado.BaixaValor)->SetAsBCD(lancamento.ValorDocto);
    if (lancamento.DtOcorrencia.isValid())
        campo("DTOCORRENCIA")->SetAsDateTime(lancamento.DtOcorrencia);
    campo(m_lado.BaixaData)->SetAsDate(lancamento.Data);
    if (lancamento.DtEmissaoDocto.isValid())
        campo("DTEMISSAODOCTO")->SetAsDate(lancamento.DtEmissaoDocto);
    SetaValor(b, "VALORDESCONTO", lancamento.Desconto);
    SetaValor(b, "VALORABATIMENTO", lancamento.Abatimento);
    SetaValor(b, "VALOROUTRASDEDUC", lancamento.OutrasDeducoes);
    SetaTexto(b, "DESCRICAODEDUC", lancamento.DescricaoDeducoes);
    SetaValor(b, m_lado.BaixaJuros, lancamento.Juros);
    SetaValor(b, m_lado.BaixaMulta, lancamento.Multa);
    SetaValor(b, "VALOROUTROSACRES", lancamento.OutrosAcrescimos);
    SetaTexto(b, "DESCRICAOACRES", lancamento.DescricaoAcrescimos);
    campo("FK_TIPODOC")->SetAsInteger(lancamento.TipoDoc);
    campo(m_lado.BaixaNumero)->SetAsString(lancamento.NumDocto);
    if (lancamento.ContaCorrente) {
        campo("FK_CONTACORRENTE")->SetAsLargeInt(*lancamento.ContaCorrente);
    } else if (lancamento.ContaDoTitulo && m_titulo) {
        // The write-off's checks want an account: the title's, when it has one.
        TKxField* conta = m_titulo->DataSet()->FindField(QStringLiteral("FK_CONTACORRENTE"));
        if (conta && !conta->IsNull())
            campo("FK_CONTACORRENTE")->SetAsLargeInt(conta->AsLargeInt());
    }
    if (lancamento.Usuario)
        campo("FK_USUARIOS")->SetAsLargeInt(*lancamento.Usuario);
    if (lancamento.Observacao)
        campo("OBSERVACAO")->SetAsString(*lancamento.Observacao);
    if (!lancamento.Confere) {
        b->Post();
        return;
    }
    // A write-off its checks refuse is not posted: the title's amounts would
    // otherwise move on a row that was never valid.
    if (!Save()) {
        const QString erros = ErrorText();
        if (b->State() != dsBrowse)
            b->Cancel();
        throw EBaixaRecusada(erros);
    }
}

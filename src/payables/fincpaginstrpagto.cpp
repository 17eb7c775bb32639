#include "fincpaginstrpagto.h"

#include "kxdataset.h"
#include "kxdicitem.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"

namespace fincpaginstrpagto {

const char* const kFinalidadesCredito[] = {
    "01 - Credito em Conta Corrente",
    "02 - Pagamento de Aluguel/Condominios",
    "03 - Pagamento de Duplicatas/Titulos",
    "04 - Pagamento de Dividendos",
    "05 - Pagamento de Mensal. Escolares",
    "06 - Pagamento de Salario",
    "07 - Pagamento de Fornec/Honor.",
    "08 - Operacoes de Cambio/Fundos/Bolsa Valores",
    "09 - Repasse de Arrec./Pagto de Tributos",
    "10 - Transferencia Internac. em Reais",
    "11 - DOC COMPE/TED para Poupanca",
    "12 - DOC COMPE/TED para Deposito Judicial",
    "13 - Pensao Alimenticia",
    "14 - Restituicao de Imposto de Renda",
    "99 - Outros",
};

const char* const kFinalidadesOutras[] = {
    "01 - Credito em Conta Corrente",
    "12 - DOC COMPE para Deposito Judicial",
};

const QString kModalidadeTerceiros = QStringLiteral("31");
const QString kModalidadeOrdemPagto = QStringLiteral("02");

// A bank or branch number typed as text: 0 when it is not a number.
int Numero(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

QString TresDigitos(int banco)
{
    return QStringLiteral("%1").arg(banco, 3, 10, QLatin1Char('0'));
}

// The figures a line keeps in its last field: the general digit, the due
// factor and the amount (15) for a slip; eleven figures for a collection line.
int TamanhoCampo4(const QString& linha)
{
    return linha.trimmed().startsWith(QLatin1Char('8')) ? 11 : 15;
}

}  // namespace fincpaginstrpagto

namespace ip = fincpaginstrpagto;

void TfinCPagInstrPagto::DefineEntity()
{
    SetTableName(QStringLiteral("finCPagInstrPagto"));
    SetKeyField(QStringLiteral("PK_CPagInstrPagto"));
}

// --- the row

TKxField* TfinCPagInstrPagto::Campo(const char* nome)
{
    return ValidQryField(QString::fromLatin1(nome));
}

QString TfinCPagInstrPagto::Texto(const char* nome)
{
    TKxField* campo = Campo(nome);
    return campo->IsNull() ? QString() : campo->AsString();
}

// --- the title's data

QString TfinCPagInstrPagto::GetInscricaoFornecedor() const
{
    return m_dadosTitulo ? m_dadosTitulo->FieldByName(QStringLiteral("FOR_INSCRICAO"))->AsString()
                         : InscricaoFornecedor;
}

QString TfinCPagInstrPagto::GetEnderecoFornecedor() const
{
    return m_dadosTitulo ? m_dadosTitulo->FieldByName(QStringLiteral("FOR_END"))->AsString() : EnderecoFornecedor;
}

QString TfinCPagInstrPagto::GetCEPFornecedor() const
{
    return m_dadosTitulo ? m_dadosTitulo->FieldByName(QStringLiteral("FOR_CEP"))->AsString() : CEPFornecedor;
}

QDate TfinCPagInstrPagto::GetVencimentoTitulo() const
{
    if (!m_dadosTitulo)
        return VencimentoTitulo;
    TKxField* campo = m_dadosTitulo->FieldByName(QStringLiteral("TITULO_VENCIMENTO"));
    return campo->IsNull() ? QDate() : campo->AsDate();
}

QDate TfinCPagInstrPagto::GetDataLimiteDesconto() const
{
    if (!m_dadosTitulo)
        return DataLimiteDesconto;
    TKxField* campo = m_dadosTitulo->FieldByName(QStringLiteral("TITULO_DESCONTO_DATA_LIMITE"));
    return campo->IsNull() ? QDate() : campo->AsDate();
}

TKxDecimal TfinCPagInstrPagto::GetDescontoTitulo() const
{
    if (!m_dadosTitulo)
        return DescontoTitulo;
    TKxField* campo = m_dadosTitulo->FieldByName(QStringLiteral("TITULO_DESCONTO"));
    return campo->IsNull() ? TKxDecimal(0, 2) : campo->AsBCD();
}

// --- the layout's rules

bool TfinCPagInstrPagto::NaRegra(const QString& regra, bool semLayOut)
{
    if (!LayOut)
        return semLayOut;
    return LayOut->CodigoNaRegra(regra, Texto("MODALIDADEPAGTO").trimmed());
}

bool TfinCPagInstrPagto::ExigeBancoFixo() { return NaRegra(QStringLiteral("@CHK_BANCO_FIXO"), false); }
bool TfinCPagInstrPagto::ExigeBanco() { return NaRegra(QStringLiteral("@CHK_BANCO"), true); }
bool TfinCPagInstrPagto::ExigeAgencia() { return NaRegra(QStringLiteral("@CHK_AGENCIA"), true); }
bool TfinCPagInstrPagto::ExigeConta() { return NaRegra(QStringLiteral("@CHK_CONTA"), true); }
bool TfinCPagInstrPagto::ExigeInfoDoc() { return NaRegra(QStringLiteral("@CHK_INFO_DOC"), true); }
bool TfinCPagInstrPagto::ExigeCodBarras() { return NaRegra(QStringLiteral("@CHK_COD_BARRAS"), true); }
bool TfinCPagInstrPagto::PagamentoTributos() { return NaRegra(QStringLiteral("@PAG_TRIBUTOS"), true); }
bool TfinCPagInstrPagto::PagamentoConsumo() { return NaRegra(QStringLiteral("@PAG_CONSUMO"), true); }

// --- DOC purposes

QString TfinCPagInstrPagto::ListaFinalidadesDoc()
{
    m_finalidades.clear();
    if (Texto("DOCTIPO") == QLatin1String("C")) {
        for (const char* linha : ip::kFinalidadesCredito)
            m_finalidades << QString::fromUtf8(linha);
    } else {
        for (const char* linha : ip::kFinalidadesOutras)
            m_finalidades << QString::fromUtf8(linha);
    }
    return m_finalidades.join(QLatin1String("\r\n"));
}

QString TfinCPagInstrPagto::ChavesFinalidadesDoc()
{
    QStringList chaves;
    for (const QString& linha : m_finalidades) {
        const int traco = linha.indexOf(QLatin1Char('-'));
        if (traco < 0) {
            chaves << QStringLiteral(" ");
            continue;
        }
        QString chave = linha.left(traco);
        if (chave.endsWith(QLatin1Char(' ')))
            chave.chop(1);
        chaves << chave;
    }
    return chaves.join(QLatin1String("\r\n"));
}

// --- the line and the bank data it gives

void TfinCPagInstrPagto::DecodificaCodBarras()
{
    TKxDataSet* dados = GetValidQry();
    if (!dados->Active() || (dados->IsEmpty() && dados->State() != dsInsert)) {
        m_codBarrasInfo = TCodBarrasInfo();
        return;
    }
    const QString codigo = Texto("CODIGOBARRAS").trimmed();
    const QString linha = Texto("LINHADIGITAVEL").trimmed();
    // Wrong digits are kept in the record: the checks report them field by field.
    if (!codigo.isEmpty())
        m_codBarrasInfo = finlib::LeCodigoBarras(codigo, false);
    else if (!linha.isEmpty())
        m_codBarrasInfo = finlib::LeLinhaDigitavel(linha, false);
    else
        m_codBarrasInfo = TCodBarrasInfo();
}

void TfinCPagInstrPagto::PreencheDados()
{
    DecodificaCodBarras();
    TKxDataSet* dados = GetValidQry();
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        return;
    if (ExigeBancoFixo())
        Campo("FK_BANCOS")->SetAsString(ip::TresDigitos(BancoFixo));
    if (ExigeCodBarras()) {
        const QString codigo = Texto("CODIGOBARRAS").trimmed();
        const QString linha = Texto("LINHADIGITAVEL").trimmed();
        if (codigo.isEmpty() && linha.isEmpty()) {
            PreencheBancoFornecedor();
        } else if (m_codBarrasInfo.Banco == 341) {
            PreencheBancoFornecedor();
        } else if (!linha.startsWith(QLatin1Char('8'))) {
            Campo("FK_BANCOS")->SetAsString(ip::TresDigitos(m_codBarrasInfo.Banco));
            Campo("AGENCIANRO")->SetAsInteger(m_codBarrasInfo.Agencia);
            Campo("AGENCIADIG")->SetAsString(m_codBarrasInfo.DVAgencia);
            Campo("CTACORRNRO")->SetAsString(m_codBarrasInfo.Conta);
            Campo("CTACORRDIG")->SetAsString(m_codBarrasInfo.DVConta);
        } else {
            PreencheBancoFornecedor();
        }
    } else {
        PreencheBancoFornecedor();
    }
    if (m_codBarrasInfo.NossoNumero.isEmpty())
        Campo("NUMERONOBANCO")->Clear();
    else
        Campo("NUMERONOBANCO")->SetAsString(m_codBarrasInfo.NossoNumero);
    if (Campo("DTEFETIVACAOPAGTO")->IsNull()) {
        const QDate vencimento = GetVencimentoTitulo();
        if (vencimento.isValid())
            Campo("DTEFETIVACAOPAGTO")->SetAsDate(vencimento);
    }
}

void TfinCPagInstrPagto::PreencheBancoFornecedor()
{
    TKxDataSet* fornecedor = NewDataSet(QStringLiteral(
        "SELECT BANCO, AGENCIA, AGENCIADIG, CONTACORRENTE, CONTACORRENTEDIG FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR "));
    std::unique_ptr<TKxDataSet> libera(fornecedor);
    fornecedor->SetParamByName(QStringLiteral("PK_CLIFOR"), Fornecedor);
    fornecedor->Open();
    if (fornecedor->IsEmpty())
        return;
    auto doFornecedor = [fornecedor](const char* nome) {
        TKxField* campo = fornecedor->FieldByName(QString::fromLatin1(nome));
        return campo->IsNull() ? QString() : campo->AsString().trimmed();
    };

    if (ExigeBanco()) {
        const QString banco = doFornecedor("BANCO");
        if (ip::Numero(Texto("FK_BANCOS")) == 0 && !banco.isEmpty()) {
            // The bank register keys banks by three figures ("001").
            const int numero = ip::Numero(banco);
            Campo("FK_BANCOS")->SetAsString(numero > 0 ? ip::TresDigitos(numero) : banco);
        }
    }
    if (ExigeAgencia()) {
        const QString agencia = doFornecedor("AGENCIA");
        if (Campo("AGENCIANRO")->IsNull() || Campo("AGENCIANRO")->AsInteger() == 0) {
            if (!agencia.isEmpty())
                Campo("AGENCIANRO")->SetAsInteger(ip::Numero(agencia));
        }
        const QString digito = doFornecedor("AGENCIADIG");
        if (Texto("AGENCIADIG").trimmed().isEmpty() && !digito.isEmpty())
            Campo("AGENCIADIG")->SetAsString(digito);
    }
    if (ExigeConta()) {
        const QString conta = doFornecedor("CONTACORRENTE");
        const QString atual = Texto("CTACORRNRO").trimmed();
        if ((atual.isEmpty() || atual == QLatin1String("0")) && !conta.isEmpty())
            Campo("CTACORRNRO")->SetAsString(conta);
        const QString digito = doFornecedor("CONTACORRENTEDIG");
        if (Texto("CTACORRDIG").trimmed().isEmpty() && !digito.isEmpty())
            Campo("CTACORRDIG")->SetAsString(digito);
    }
}

// --- the checks

void TfinCPagInstrPagto::ValidField(const QString& fieldName, bool allFields)
{
    TEntidadeCustom::ValidField(fieldName, allFields);
    PreencheDados();
    auto checa = [&](const char* coluna) { return allFields || fieldName == QLatin1String(coluna); };
    const QString modalidade = Texto("MODALIDADEPAGTO").trimmed();
    const QString codigo = Texto("CODIGOBARRAS").trimmed();
    const QString linha = Texto("LINHADIGITAVEL").trimmed();
    const TCodBarrasInfo& info = m_codBarrasInfo;

    if (checa("MODALIDADEPAGTO") && modalidade.isEmpty())
        AddError(QStringLiteral("Modalidade de pagamento não foi informada"), QStringLiteral("MODALIDADEPAGTO"));

    if (checa("CODIGOBARRAS") && ExigeCodBarras()) {
        if (codigo.isEmpty() && linha.isEmpty())
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Código de Barras ou a Linha "
                                    "Digitável deve ser preenchida."),
                     QStringLiteral("CODIGOBARRAS"));
        else if (!codigo.isEmpty() && info.DV != info.DVCalculado)
            AddError(QStringLiteral("O Código de Barras informado é inválido."), QStringLiteral("CODIGOBARRAS"));
    }

    if (checa("LINHADIGITAVEL") && ExigeCodBarras() && !linha.isEmpty()) {
        if (info.DVCampo1 != info.DVCampoCalculado1)
            AddError(QStringLiteral("Primeiro Campo da linha digitável é inválido."), QStringLiteral("CAMPO1"));
        if (info.DVCampo2 != info.DVCampoCalculado2)
            AddError(QStringLiteral("Segundo Campo da linha digitável é inválido."), QStringLiteral("CAMPO2"));
        if (info.DVCampo3 != info.DVCampoCalculado3)
            AddError(QStringLiteral("Terceiro Campo da linha digitável é inválido."), QStringLiteral("CAMPO3"));
        // A line cut short would send a wrong amount or due date to the bank.
        if (info.Campo4.isEmpty() || info.Campo4.size() < ip::TamanhoCampo4(linha))
            AddError(QStringLiteral("Quarto Campo da linha digitável é inválido."), QStringLiteral("CAMPO4"));
    }

    const QString bancoTexto = Texto("FK_BANCOS");
    const int banco = ip::Numero(bancoTexto);
    if (checa("FK_BANCOS")) {
        if (ExigeBancoFixo() && banco != BancoFixo)
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Banco deve ser %1.").arg(BancoFixo),
                     QStringLiteral("FK_BANCOS"));
        if (ExigeBanco() && banco == 0)
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Banco deve ser preenchido."),
                     QStringLiteral("FK_BANCOS"));
        if (modalidade == ip::kModalidadeTerceiros && banco != info.Banco)
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Banco deve ser igual ao do código "
                                    "de Barras, ou da linha digitável, que é \"%1\".")
                         .arg(info.Banco),
                     QStringLiteral("FK_BANCOS"));
        if (banco != 0) {
            TKxDataSet* bancos =
                NewDataSet(QStringLiteral("SELECT PK_BANCOS FROM ALLBANCOS WHERE PK_BANCOS = :PK_BANCOS"));
            std::unique_ptr<TKxDataSet> libera(bancos);
            bancos->SetParamByName(QStringLiteral("PK_BANCOS"), bancoTexto.trimmed());
            bancos->Open();
            if (bancos->IsEmpty())
                AddError(QStringLiteral("O Banco \"%1\" não está cadastrado na tabela de Bancos.").arg(bancoTexto),
                         QStringLiteral("FK_BANCOS"));
        }
    }

    TKxField* agenciaCampo = Campo("AGENCIANRO");
    const int agencia = agenciaCampo->IsNull() ? 0 : agenciaCampo->AsInteger();
    if (checa("AGENCIANRO") && ExigeAgencia() && agencia == 0)
        AddError(QStringLiteral("Para a Modalidade de Pagamento informada, a Agencia deve ser preenchida."),
                 QStringLiteral("AGENCIANRO"));
    if (checa("AGENCIADIG") && ExigeAgencia() && !finlib::ConfereDVAgencia(Texto("AGENCIADIG"), banco, agencia))
        AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Digito da Agencia deve ser preenchido "
                                "corretamente. Dígito calculado: ") +
                     finlib::DVAgencia(banco, agencia) + QLatin1Char('.'),
                 QStringLiteral("AGENCIADIG"));

    const QString conta = Texto("CTACORRNRO").trimmed();
    if (checa("CTACORRNRO") && ExigeConta() && conta.isEmpty())
        AddError(QStringLiteral("Para a Modalidade de Pagamento informada, a Conta Bancária deve ser preenchida."),
                 QStringLiteral("CTACORRNRO"));
    // A wrong account digit is only a warning: the register may know better
    // than the rule (accounts opened under older numbering), so the user may
    // keep it.
    if (checa("CTACORRDIG") && ExigeConta() && !conta.isEmpty() &&
        !finlib::ConfereDVConta(Texto("CTACORRDIG"), banco, conta, agencia))
        AddErrors(TKxDicItem::ErrorLine(
            QStringLiteral("O Dígito da Conta Corrente não confere. Dígito calculado: ") +
                finlib::DVConta(banco, conta, agencia) + QLatin1Char('.'),
            QStringLiteral("CTACORRDIG"), QStringLiteral("CTACORRDIG"), kdsWarning));

    if (checa("TIPOMOVIMENTO") && Texto("TIPOMOVIMENTO").trimmed().isEmpty())
        AddError(QStringLiteral("Tipo de Movimento deve ser preenchido!"), QStringLiteral("TIPOMOVIMENTO"));

    if (ExigeInfoDoc()) {
        if (checa("DOCTIPO") && Texto("DOCTIPO").trimmed().isEmpty())
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, Tipo DOC deve ser preenchida."),
                     QStringLiteral("DOCTIPO"));
        if (checa("DOCFINALIDADE") && Texto("DOCFINALIDADE").trimmed().isEmpty())
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, a Finalidade deve ser preenchida."),
                     QStringLiteral("DOCFINALIDADE"));
        if (checa("DOCTIPOCONTA") && Texto("DOCTIPOCONTA").trimmed().isEmpty())
            AddError(QStringLiteral("Para a Modalidade de Pagamento informada, o Tipo de Conta deve ser preenchida."),
                     QStringLiteral("DOCTIPOCONTA"));
    }

    if (allFields) {
        if (modalidade == ip::kModalidadeOrdemPagto) {
            if (GetEnderecoFornecedor().trimmed().isEmpty())
                AddError(QStringLiteral("Para a Modalidade de Pagamento informada, é necessário que o endereço do "
                                        "fornecedor esteja cadastrado!"),
                         QString());
            if (QString(GetCEPFornecedor()).remove(QLatin1Char('-')).trimmed().isEmpty())
                AddError(QStringLiteral("Para a Modalidade de Pagamento informada, é necessário que o CEP do "
                                        "fornecedor esteja cadastrado!"),
                         QString());
        }
        if (m_dadosTitulo)
            ValidaCamposTitulo();
    }
}

void TfinCPagInstrPagto::ValidaCamposTitulo()
{
    const QDate vencimento = GetVencimentoTitulo();
    if (GetDescontoTitulo() > TKxDecimal(0, 2) && !GetDataLimiteDesconto().isValid())
        AddError(QStringLiteral("É necessário preencher a Data Limite de Desconto do Título!"), QString());
    if (!vencimento.isValid())
        AddError(QStringLiteral("É necessário preencher a Data de Vencimento do Título!"), QString());
    TKxField* efetivacao = Campo("DTEFETIVACAOPAGTO");
    if (!efetivacao->IsNull() && vencimento.isValid() && efetivacao->AsDate() > vencimento)
        AddError(QStringLiteral("Data de Efetivação do Pagamento deve ser menor ou igual a Data do Vencimento!"),
                 QString());
    QString inscricao = GetInscricaoFornecedor();
    for (const QChar mascara : {u'#', u',', u'-', u'.', u'/'})
        inscricao.remove(mascara);
    if (inscricao.trimmed().isEmpty())
        AddError(QStringLiteral("A CNPJ/CPF do beneficiado não está preenchido!"), QString());
}

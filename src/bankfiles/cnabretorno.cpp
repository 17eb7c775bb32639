// The collection return of TdmCNABProcEnv: the bank's file read through the
// profile's return layout, each record checked against its title, and the
// titles moved on; a payment is settled by the receivables' settlement call.
#include "dmcnabprocenv.h"

#include "cnabtexto.h"
#include "colunasretorno.h"

#include "baixacrechandle.h"
#include "fincnabdef.h"
#include "fincrec.h"
#include "finpreferencia.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"
#include "erpinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace cnabret {

// Labels that ProcessaTitulo writes into TResumoRetorno.TITULO_SITUACAO. kNaoBaixado is the
// occurrence it records on a title that was not freed for processing or that already has situation
// 10.
const QString kRejeitado = QStringLiteral("Rejeitado");
const QString kConfirmado = QStringLiteral("Confirmado");
const QString kRecebido = QStringLiteral("Recebido");
const QString kNaoBaixado = QStringLiteral("Retorno CNAB processado mas Título não baixado.");
// Keys per IN list: the server refuses longer ones.
constexpr int kChavesPorGrupo = 1300;

using colunasretorno::Data;
using colunasretorno::Dinheiro;
using colunasretorno::Texto;

// The program's own refusal, apart from the bank's.
const QString kRecusado = QStringLiteral("Recusado pelo sistema");

// What each outcome leaves in the title's occurrences and in the reading.
const QString kConfirmadoBanco = QStringLiteral("ENTRADA CONFIRMADA PELO BANCO");
// ProcessaTitulo appends ": " and the record's reasons to this text, then cuts the whole text to
// kTamanhoOcorrencia characters.
const QString kRejeitadoBanco = QStringLiteral("TÍTULO REJEITADO PELO BANCO");
const QString kCanceladoBanco = QStringLiteral("BAIXA DO TÍTULO CONFIRMADA PELO BANCO");
// Both are appended to a title's Ocorrencia after a " | " separator. The leading '-' follows the
// module's other messages.
const QString kNaoEncontrado = QStringLiteral("-Título não encontrado");
const QString kJaBaixado = QStringLiteral("-Título já baixado");
// The occurrence column's width.
constexpr int kTamanhoOcorrencia = 200;

// A text of the bank's file on one line: line breaks and runs of blanks
// become one blank, none at the ends.
QString UmaLinha(const QString& texto)
{
    // QString::simplified turns "01  Valor\r\n inválido " into "01 Valor inválido".
    return texto.simplified();
}

}  // namespace cnabret

// Maps the rule names that LeTitulo stores in Processo to labels. A blank process reads as
// inconsistent. "@CANCELAMENTO", a raw occurrence code or any other non-blank text gives an empty
// string.
QString TdmCNABProcEnv::DescricaoProcesso(const QString& processo)
{
    if (processo == QLatin1String("@CONFIRMACAO"))
        return QStringLiteral("Confirmação");
    if (processo == QLatin1String("@ALERTA"))
        return QStringLiteral("Alerta");
    if (processo == QLatin1String("@NAO_PERMITIDO"))
        return QStringLiteral("Inválido");
    if (processo == QLatin1String("@RECEBIMENTO"))
        return QStringLiteral("Pagamento Efetuado");
    if (processo.trimmed().isEmpty())
        return QStringLiteral("Registro Inconsistente");
    return QString();
}

// Looks the process up in a fixed table and returns the situation the title moves to, or 0 for no
// move. For example, "@RECEBIMENTO" with situation 5 returns 10, while with situation 4 it returns
// 0 and sets the criticism. A process with no rule returns 0 and leaves the criticism empty.
int TdmCNABProcEnv::ValidaOcorrencia(const QString& processo, int situacao, QString* critica)
{
    struct TRegra {
        const char* processo;
        std::initializer_list<int> permitidas;
        int nova;
        const char* critica;
    };
    static const TRegra regras[] = {
        {"@CONFIRMACAO", {4}, 5, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@RECEBIMENTO", {1, 5, 7}, 10,
         "Crítica: O título não está em situação de Confirmado pelo Banco ou Pendente."},
        {"@CANCELAMENTO", {4}, 1, "Crítica: O título não está em situação de Enviado ao Banco."},
        {"@NAO_PERMITIDO", {4, 5}, 6, "Crítica: O título não está em situação de Enviado ou Confirmado pelo Banco."},
    };
    // Cleared first, so an empty criticism means the move was accepted or that no rule applies.
    if (critica)
        critica->clear();
    for (const TRegra& r : regras) {
        if (processo != QLatin1String(r.processo))
            continue;
        for (const int p : r.permitidas)
            if (p == situacao)
                return r.nova;
        if (critica)
            *critica = QString::fromUtf8(r.critica);
        // The first rule whose name matches decides the result. If the situation is not among its
        // allowed ones, the result is 0 and the rule's criticism has already been set.
        return 0;
    }
    return 0;
}

// Reads the preference of the session's company. This is true only when a row exists and its text
// trims to "1"; a missing row or NULL gives false. LeTitulo queries it again for every record.
bool TdmCNABProcEnv::TarifaNoPagamento() const
{
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT P.SOMATARIFARETCNAB FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E ON "
                       "(E.FK_FINPREFERENCIA = P.PK_PREFERENCIA) WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("1");
}

// Same pattern as TarifaNoPagamento, reading a different preference column.
bool TdmCNABProcEnv::SelecaoBaixaRetorno() const
{
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT P.SELLANCBAIXARETCNAB FROM FINPREFERENCIA P INNER JOIN ALLEMPRESAS E ON "
                       "(E.FK_FINPREFERENCIA = P.PK_PREFERENCIA) WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return !linhas.isEmpty() && kxsql::Text(linhas[0][0]).trimmed() == QLatin1String("1");
}

// A non-positive key, such as the 0 or -1 used for unfound titles, returns empty without a query.
// A key with no row also returns empty.
QString TdmCNABProcEnv::NumeroDocumento(qint64 chave) const
{
    if (chave <= 0)
        return QString();
    const auto linhas = kxsql::Select(m_conexao, QStringLiteral("SELECT NUMDOCTO FROM FINCREC WHERE PK_CREC = :K"),
                                      {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]);
}

// Reads the chosen file in four steps: load the profile's return layout, reset the reading state,
// read and filter the records through colunasretorno::LeRegistros, then log refusals and check
// situations. It throws when no profile is selected or the profile has no return layout.
void TdmCNABProcEnv::LeRetorno()
{
    if (Perfil == 0)
        throw EKxError(QStringLiteral("-Selecione o perfil de cobrança!"));
    const auto layout = kxsql::Select(m_conexao,
                                      QStringLiteral("SELECT EDILAYOUT, VERSAO FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :L"),
                                      {{QStringLiteral("L"), m_layoutRetorno}});
    if (layout.isEmpty())
        throw EKxError(QStringLiteral("-O perfil de cobrança não tem layout de retorno!"));
    // The layout version is kept only for bank 1. Every other bank gets an empty version, so the
    // "CBR643" test below is false for them.
    VersaoLayout = m_nroBanco == 1 ? kxsql::Text(layout[0][1]).trimmed() : QString();
    const auto conta = kxsql::Select(m_conexao,
                                     QStringLiteral("SELECT FIRST 1 FK_CONTACORRENTE FROM FINCNABDEFLINKCTACORR "
                                                    "WHERE FK_CNABDEF = :PERFIL ORDER BY PK_CNABDEFLINKCTACORR"),
                                     {{QStringLiteral("PERFIL"), Perfil}});
    // The profile's first linked account, by link key, goes to every settlement. A profile with no
    // link gives 0.
    ContaCorrente = conta.isEmpty() ? 0 : kxsql::Key(conta[0][0]);
    const QString diretorio = m_formato.Diretorio;
    const QString nome = m_formato.NomeArquivo;
    // The directory and file name are saved before rebuilding the definition and restored after
    // it, so the file the user chose survives these calls.
    m_formato.CriaTabelasDefinicao();
    m_formato.SetDefinicao(kxsql::Text(layout[0][0]));
    m_formato.AplicaDefinicao();
    m_formato.Diretorio = diretorio;
    m_formato.NomeArquivo = nome;

    // Every list from an earlier reading is emptied, so nothing carries over. The server date is
    // taken once and serves as the fallback date for every record.
    m_log.clear();
    m_retorno.clear();
    m_chavesRetorno.clear();
    m_recusas.clear();
    m_dataBaixaArquivo = QDate();
    m_dataServidor = m_conexao->DATE();
    // Batch layouts read segments "T" and "U" as title records. Other layouts read record "1",
    // plus record "7" when the layout version is "CBR643".
    const bool lotes = UsaLotes(m_nroBanco);
    const bool le7 = VersaoLayout == QLatin1String("CBR643");
    // The callbacks are, in order: progress, reading the next record's type, the header check, the
    // filter for title records, and the per-title handler. A false result ends the reading without
    // logging refusals or checking titles.
    const bool lido = colunasretorno::LeRegistros(
        m_formato, Progresso,
        [this] {
            if (OnProgresso)
                OnProgresso(this);
        },
        [this] { return m_formato.LeRegistro(QStringLiteral("#ARQ_CODE_LINE")); },
        [this](const QString& registro) { return ValidaCabecalho(registro); },
        [lotes, le7](const QString& registro) {
            return lotes ? (registro == QLatin1String("T") || registro == QLatin1String("U"))
                         : (registro == QLatin1String("1") || (le7 && registro == QLatin1String("7")));
        },
        [this](const QString& registro) { LeTitulo(registro); });
    if (!lido)
        return;
    // Refusals found while reading are logged first. CriticaTitulos then adds each title's
    // situation criticism to its Ocorrencia.
    for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
        AddLog(colunasretorno::LinhaLog(recusa));
    CriticaTitulos();
}

// A refusal is stored once per pair of line and reason. The same line with a different reason adds
// a second entry.
void TdmCNABProcEnv::Recusa(int linha, qint64 chave, const QString& motivo)
{
    // A second processing of the same reading lists a line once.
    for (const colunasretorno::TRecusa& r : std::as_const(m_recusas))
        if (r.Linha == linha && r.Motivo == motivo)
            return;
    m_recusas.append({linha, chave, motivo});
}

// Checks the header in a fixed order: record type known to the layout, a readable settlement date,
// an origin code that has a description, and the company code equal to the profile's. The first
// failure logs its error plus the banner and stops the file. The log text uses RTF control words
// such as \cfRED and \b.
bool TdmCNABProcEnv::ValidaCabecalho(const QString& registro)
{
    // Shared ending for every failure: a blank line, the centred red banner, and false.
    const auto falha = [this] {
        AddLog(QString());
        AddLog(QStringLiteral(" \\cfRED \\b \\qc - ARQUIVO NÃO SERÁ PROCESSADO -\\b0 "));
        return false;
    };
    AddLog(QStringLiteral("\\cfBLUE "));
    if (registro.isEmpty() || m_formato.IndexOfRegistro(registro) < 0) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Formato do Arquivo inválido para o layout informado no "
                              "Perfil  \\cfBLACK "));
        return falha();
    }
    TKxColFormatList* r = m_formato.Registro(registro);
    // The header's settlement date becomes every title's: one it cannot read
    // refuses the file instead of leaving each title to the server's date.
    const QString dataRecusada = colunasretorno::CampoRecusado(r, {}, {"#TITULO_DATA_BAIXA"});
    if (!dataRecusada.isEmpty()) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Linha 1: %1 \\i0 \\cfBLUE ").arg(dataRecusada));
        return falha();
    }
    // When this date is valid, LeTitulo gives it to every title as both the settlement date and
    // the credit date.
    m_dataBaixaArquivo = cnabret::Data(r, "#TITULO_DATA_BAIXA");
    AddLog(QStringLiteral("\\b Geração do Arquivo: \\b0 \\tab\\tab ") + cnabret::Texto(r, "#ARQ_GRAVACAO_DATA"));
    const QString origem = cnabret::Texto(r, "#PROC_COD_ORIGEM");
    const QString descricao = m_formato.DescricaoCodigo(QStringLiteral("#PROC_COD_ORIGEM"), origem);
    AddLog(QStringLiteral("\\b Identificação do Arquivo: \\b0 \\tab ") + origem + QStringLiteral(" - ") + descricao);
    if (descricao.isEmpty()) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Código de Origem inválido \\b (%1)\\b0 ou não definido no "
                              "layout de retorno \\i0 \\cfBLUE ")
                   .arg(origem));
        return falha();
    }
    const QString empresa = cnabret::Texto(r, "#EMPRESA_COD_IDENT_NO_BANCO");
    AddLog(QStringLiteral("\\b Identificação da Empresa: \\b0 \\tab ") + empresa);
    // This is an exact string comparison with no trimming, so a difference in padding alone
    // refuses the file.
    const QString doPerfil = Definicao(QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO"));
    if (doPerfil != empresa) {
        AddLog(QStringLiteral("\\cfRED \\b ERRO: \\b0 \\i Identificação da Empresa informado no Perfil \\b(%1)\\b0  "
                              "é diferente do informado no arquivo \\i0 \\cfBLUE ")
                   .arg(doPerfil));
        return falha();
    }
    return true;
}

// Finds the title's key in two ways. First, a numeric identifier that is a key of a title in the
// profile's linked accounts is used as it stands. Otherwise the identifier is treated as a
// document number padded or cut to nine characters, so "12345" becomes "000012345" and a longer
// text keeps its first nine. The search is by bank, upper-cased number and company, and the lowest
// key wins; -1 means not found.
qint64 TdmCNABProcEnv::LocalizaTitulo(TKxColFormatList* r)
{
    const QString identificador = cnabret::Texto(r, "#TITULO_IDENTIFICADOR").trimmed();
    bool numero = false;
    const qint64 chave = identificador.toLongLong(&numero);
    // The remittance writes the title's key there; it counts only for a title
    // of the profile's accounts, else the text is a document number.
    if (numero && chave != 0) {
        const auto achado = kxsql::Select(
            m_conexao,
            QStringLiteral("SELECT R.PK_CREC FROM FINCREC R WHERE R.PK_CREC = :K AND R.FK_CONTACORRENTE IN "
                           "(SELECT L.FK_CONTACORRENTE FROM FINCNABDEFLINKCTACORR L WHERE L.FK_CNABDEF = :PERFIL)"),
            {{QStringLiteral("K"), chave}, {QStringLiteral("PERFIL"), Perfil}});
        if (!achado.isEmpty())
            return chave;
    }
    // An identifier of "0" or blanks skips the key lookup and pads to "000000000". Only that
    // all-zero result triggers the bank-number form below.
    QString documento = identificador.size() >= 9 ? identificador.left(9)
                                                  : QString(9 - identificador.size(), u'0') + identificador;
    if (m_numBancarioComoDocto && documento == QLatin1String("000000000")) {
        const QString noBanco = cnabret::Texto(r, "#TITULO_NUMERO_NO_BANCO").trimmed();
        const QString oito = noBanco.size() >= 8 ? noBanco : QString(8 - noBanco.size(), u'0') + noBanco;
        // The bank number is padded to eight characters and split after six, so "1234567" becomes
        // "01234567" and then "012345/67".
        documento = oito.left(6) + QLatin1Char('/') + oito.mid(6);
    }
    const auto linhas = kxsql::Select(
        m_conexao,
        QStringLiteral("SELECT R.PK_CREC FROM FINCREC R "
                       "INNER JOIN ALLCONTACORRENTE C ON (C.PK_CONTACORRENTE = R.FK_CONTACORRENTE) "
                       "INNER JOIN ALLAGENCIABANCARIA A ON (A.PK_AGENCIABANCARIA = C.FK_AGENCIABANCARIA) "
                       "WHERE A.FK_BANCO = :FK_BANCO AND UPPER(R.NUMDOCTO) = :NUMDOCTO AND R.FK_EMPRESAS = :EMPRESA "
                       "ORDER BY R.PK_CREC"),
        {{QStringLiteral("FK_BANCO"), cnabtexto::Zeros(m_nroBanco, 3)},
         {QStringLiteral("NUMDOCTO"), documento.toUpper()},
         {QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return linhas.isEmpty() ? -1 : kxsql::Key(linhas[0][0]);
}

// Each title record other than a batch "U" starts a new entry, located by LocalizaTitulo. A "U"
// segment completes the last entry and is skipped when no entry exists yet. Both segments write
// the money fields and dates, so the later segment's values replace the earlier ones.
void TdmCNABProcEnv::LeTitulo(const QString& registro)
{
    using namespace cnabret;
    TKxColFormatList* r = m_formato.Registro(registro);
    // The reading counts the lines: this record's number in the file.
    const int linha = Progresso;
    const bool complemento = registro == QLatin1String("U") && UsaLotes(m_nroBanco);
    if (complemento && m_retorno.isEmpty())
        return;
    if (!complemento) {
        m_retorno.append(TTituloRetorno());
        m_retorno.last().pk_crec = LocalizaTitulo(r);
        m_retorno.last().Linha = linha;
    }
    TTituloRetorno& t = m_retorno.last();
    // A value or date the program cannot read refuses the record (and the
    // title's other segment with it): nothing is guessed in its place.
    const QString recusa = colunasretorno::CampoRecusado(
        r,
        {"#TITULO_VALOR", "#TITULO_VALOR_PAGO", "#TITULO_DESCONTO", "#TITULO_ABATIMENTO", "#TITULO_OUTROS_CREDITOS",
         "#TITULO_TARIFA_COBRANCA", "#TITULO_JUROS_MORA", "#TITULO_JUROS", "#TITULO_VALOR_MULTA"},
        {"#TITULO_DATA_BAIXA", "#TITULO_DATA_CREDITO", "#TITULO_VENCIMENTO"});
    // Only the first refusal of a title is kept. A title that was not found is refused under key
    // 0.
    if (!recusa.isEmpty() && t.Recusa.isEmpty()) {
        t.Recusa = recusa;
        Recusa(linha, t.pk_crec > 0 ? t.pk_crec : 0, recusa);
    }
    t.TITULO_DESCONTO = Dinheiro(r, "#TITULO_DESCONTO");
    t.TITULO_ABATIMENTO = Dinheiro(r, "#TITULO_ABATIMENTO");
    t.TITULO_VALOR_PAGTO = Dinheiro(r, "#TITULO_VALOR_PAGO");
    t.TITULO_OUTROS_CREDITOS = Dinheiro(r, "#TITULO_OUTROS_CREDITOS");
    // A tariff already read from the first segment is kept. The "U" segment fills the tariff only
    // when it is still zero.
    if (t.TITULO_TARIFA.IsZero())
        t.TITULO_TARIFA = Dinheiro(r, "#TITULO_TARIFA_COBRANCA");
    // Example: paid 98.50, tariff 1.50, late interest 0.00 and title value 100.00 give 100.00.
    // With the preference on, the payment becomes 100.00 and the tariff becomes 0.00.
    const TKxDecimal pagoMaisTarifa = (t.TITULO_VALOR_PAGTO + t.TITULO_TARIFA - Dinheiro(r, "#TITULO_JUROS_MORA"))
                                          .Rescaled(2);
    // The bank paid the title's value net of its tariff.
    if (TarifaNoPagamento() && pagoMaisTarifa == Dinheiro(r, "#TITULO_VALOR")) {
        t.TITULO_VALOR_PAGTO = t.TITULO_VALOR_PAGTO + t.TITULO_TARIFA;
        t.TITULO_TARIFA = TKxDecimal(0, 2);
    }
    t.TITULO_VALOR_MULTA = Dinheiro(r, "#TITULO_VALOR_MULTA");
    t.TITULO_JUROS = Dinheiro(r, "#TITULO_JUROS");
    t.TITULO_JUROS_MORA = Dinheiro(r, "#TITULO_JUROS_MORA");
    // The totals are recomputed on every segment, from the values the segment just read.
    t.Total_Acrescimos = t.TITULO_JUROS_MORA + t.TITULO_JUROS + t.TITULO_OUTROS_CREDITOS;
    t.Total_Descontos = t.TITULO_ABATIMENTO + t.TITULO_DESCONTO;
    t.TITULO_DATA_BAIXA = Data(r, "#TITULO_DATA_BAIXA");
    if (!t.TITULO_DATA_BAIXA.isValid())
        t.TITULO_DATA_BAIXA = m_dataServidor;
    t.TITULO_DATA_CREDITO = Data(r, "#TITULO_DATA_CREDITO");
    if (!t.TITULO_DATA_CREDITO.isValid())
        t.TITULO_DATA_CREDITO = m_dataServidor;
    // The header's settlement date overrides both of the record's dates, including dates the
    // record gave itself.
    if (m_dataBaixaArquivo.isValid()) {
        t.TITULO_DATA_BAIXA = m_dataBaixaArquivo;
        t.TITULO_DATA_CREDITO = m_dataBaixaArquivo;
    }
    // The due date, value, bank number, occurrence and reasons come only from the main record.
    if (complemento)
        return;
    t.TITULO_VENCIMENTO = Data(r, "#TITULO_VENCIMENTO");
    t.TITULO_VALOR = Dinheiro(r, "#TITULO_VALOR");
    t.TITULO_NUMERO_NO_BANCO = Texto(r, "#TITULO_NUMERO_NO_BANCO").trimmed().left(20);
    const QString ocorrencia = Texto(r, "#TITULO_OCORRENCIA");
    t.Processo = ocorrencia;
    // Processo starts as the raw occurrence code. Each rule whose record set holds this record
    // type overwrites it, so the last matching rule in this list wins.
    for (const char* regra : {"@CONFIRMACAO", "@CANCELAMENTO", "@ALERTA", "@NAO_PERMITIDO", "@RECEBIMENTO"})
        if (m_formato.RegistroNaRegra(QString::fromLatin1(regra), registro))
            t.Processo = QString::fromLatin1(regra);
    QString motivos;
    // Up to five reason columns are read. A column the layout lacks, or a value of "00", is
    // skipped.
    for (int i = 1; i <= 5; ++i) {
        const QString coluna = QStringLiteral("#TITULO_MOTIVO_REJEICAO_%1").arg(i);
        // Only the reasons the layout reads.
        if (r->IndexOfCol(coluna) < 0)
            continue;
        const QString valor = r->ColByName(coluna)->AsString().trimmed();
        if (valor == QLatin1String("00"))
            continue;
        // The further reasons have a table of their own when the layout gives one.
        const QString proprias = QStringLiteral("TITULO_MOTIVO_REJEICAO");
        // The first reason always uses the "#TITULO_MOTIVO_REJEICAO" table. Later reasons use the
        // layout's own "TITULO_MOTIVO_REJEICAO" table only when it exists.
        const QString tabela = i > 1 && m_formato.ExisteTabela(proprias) ? proprias
                                                                         : QStringLiteral("#TITULO_MOTIVO_REJEICAO");
        QString descricao = m_formato.DescricaoCodigo(tabela, valor);
        // A code of two digits in a field of three (Caixa's "001" for its
        // reason "01") is the same code.
        if (descricao.isEmpty() && valor.size() > 2 && valor.startsWith(u'0')) {
            bool numero = false;
            const int n = valor.toInt(&numero);
            if (numero && n < 100)
                descricao = m_formato.DescricaoCodigo(tabela, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        }
        motivos += QStringLiteral("%1º Motivo Rejeição: ").arg(i) + valor + QLatin1Char(' ') + descricao
                   + QStringLiteral("\r\n");
        // The reasons as the title's occurrence names them, each on one line.
        const QString motivo = UmaLinha(valor + QLatin1Char(' ') + descricao);
        if (!motivo.isEmpty())
            t.Motivos += (t.Motivos.isEmpty() ? QString() : QStringLiteral("; ")) + motivo;
    }
    // The result reads "Ocorrencia: <code> - <description> | " followed by the reason lines, each
    // ending in CRLF.
    t.Ocorrencia = QStringLiteral("Ocorrencia: ") + ocorrencia + QStringLiteral(" - ")
                   + m_formato.DescricaoCodigo(QStringLiteral("#TITULO_OCORRENCIA"), ocorrencia) + QStringLiteral(" | ")
                   + motivos;
    if (!t.Recusa.isEmpty())
        t.Ocorrencia += QStringLiteral(" | Recusado: ") + t.Recusa;
    // Only found titles are queued for checking and processing. A title that appears twice in the
    // file is queued twice; ProcessaRetorno removes the repeat.
    if (t.pk_crec > 0)
        m_chavesRetorno.append(t.pk_crec);
    else
        // Shown, never processed: no title of the profile answers to it.
        t.Ocorrencia += QStringLiteral(" | ") + kNaoEncontrado;
}

// Loads the stored situation of every found title and appends the ValidaOcorrencia criticism to
// its Ocorrencia, plus kJaBaixado when the situation is 10.
void TdmCNABProcEnv::CriticaTitulos()
{
    // The keys go in groups, each an IN list of integers.
    QStringList grupos;
    QStringList grupo;
    for (const qint64 chave : m_chavesRetorno) {
        grupo << QString::number(chave);
        // Example: 2700 keys give three IN lists of 1300, 1300 and 100 keys, joined with OR.
        if (grupo.size() == cnabret::kChavesPorGrupo) {
            grupos << grupo.join(u',');
            grupo.clear();
        }
    }
    // With no keys at all, the list "0" keeps the SQL valid.
    if (!grupo.isEmpty() || grupos.isEmpty())
        grupos << (grupo.isEmpty() ? QStringLiteral("0") : grupo.join(u','));
    const QString sql = QStringLiteral("SELECT PK_CREC, FK_SITUACAO FROM FINCREC WHERE PK_CREC IN (")
                        + grupos.join(QStringLiteral(") OR PK_CREC IN (")) + QStringLiteral(") ORDER BY PK_CREC");
    const auto linhas = kxsql::Select(m_conexao, sql);
    int n = 0;
    for (const TLinha& l : linhas) {
        ++n;
        // Progress counts the rows returned, as a percentage.
        Progresso = int(double(n) / double(linhas.size()) * 100.0);
        if (OnProgresso)
            OnProgresso(this);
        const qint64 chave = kxsql::Key(l[0]);
        // Only the first entry with this key receives the criticism. A repeated title's later
        // entries get none.
        for (TTituloRetorno& t : m_retorno) {
            if (t.pk_crec != chave)
                continue;
            const int situacao = int(cnabtexto::Numero(kxsql::Text(l[1])));
            QString critica;
            ValidaOcorrencia(t.Processo, situacao, &critica);
            if (!critica.isEmpty())
                t.Ocorrencia += QStringLiteral(" | ") + critica;
            // A title already received is left alone whatever the record says.
            if (situacao == 10)
                t.Ocorrencia += QStringLiteral(" | ") + cnabret::kJaBaixado;
            break;
        }
    }
}

// The list holds the keys the user freed; they go into a set for lookup. Each title in the file is
// processed once, and each title runs in its own transaction inside ProcessaTitulo.
void TdmCNABProcEnv::ProcessaRetorno(const QList<qint64>& lista)
{
    const QSet<qint64> liberados(lista.cbegin(), lista.cend());
    // Each title of the file once, in the order read.
    QList<qint64> chaves;
    for (const qint64 c : m_chavesRetorno)
        if (!chaves.contains(c))
            chaves << c;
    // The counters restart on each run. m_resumo is only appended to by these methods.
    m_recebidos = m_confirmados = m_rejeitados = 0;
    int n = 0;
    for (const qint64 chave : chaves) {
        ++n;
        Progresso = int(double(n) / double(chaves.size()) * 100.0);
        if (OnProgresso)
            OnProgresso(this);
        ProcessaTitulo(chave, liberados);
    }
    // After processing, the log holds only the totals. The refusals include those CriticaPagamento
    // added during this run, because Recusa appends to the same list.
    m_log.clear();
    AddLog(QStringLiteral("\\cfBLUE\\b Qtd. de Titulos Recebidos: \\b0 \\tab\\tab\\tab %1").arg(m_recebidos));
    AddLog(QStringLiteral("\\b Qtd. de Conf. de Agendamento: \\b0 \\tab %1").arg(m_confirmados));
    AddLog(QStringLiteral("\\b Qtd. de Títulos Rejeitados: \\b0 \\tab\\tab %1").arg(m_rejeitados));
    if (!m_recusas.isEmpty()) {
        AddLog(QStringLiteral("\\b Qtd. de Linhas Recusadas: \\b0 \\tab\\tab %1").arg(m_recusas.size()));
        for (const colunasretorno::TRecusa& recusa : std::as_const(m_recusas))
            AddLog(colunasretorno::LinhaLog(recusa));
    }
}

// Returns an empty string when the payment may settle the title, and otherwise a refusal text.
// Both sides are passed through Centavos before being compared.
QString TdmCNABProcEnv::CriticaPagamento(const TTituloRetorno& t, const TKxDecimal& saldo, const QString& numero)
{
    using colunasretorno::Centavos;
    using colunasretorno::Valor;
    const TKxDecimal pago = Centavos(t.TITULO_VALOR_PAGTO);
    if (pago.Sign() <= 0)
        return QStringLiteral("-O banco informa pagamento de %1 para o título %2: nada a baixar.").arg(Valor(pago), numero);
    // What the payment covers of the title: the amount paid with the
    // deductions the bank granted, less the additions it charged.
    const TKxDecimal principal = Centavos(t.TITULO_VALOR_PAGTO + t.TITULO_DESCONTO + t.TITULO_ABATIMENTO
                                          - t.TITULO_JUROS_MORA - t.TITULO_JUROS - t.TITULO_VALOR_MULTA
                                          - t.TITULO_OUTROS_CREDITOS);
    const TKxDecimal aberto = Centavos(saldo);
    // Some banks pay the title net of their tariff.
    if (principal == aberto || principal + Centavos(t.TITULO_TARIFA) == aberto)
        return QString();
    // A shortfall or an excess is refused. Neither case is settled partly.
    if (principal < aberto)
        return QStringLiteral("-O banco pagou %1 pelo título %2, que cobre %3 do saldo em aberto de %4; o título "
                              "não foi baixado: confira o pagamento e baixe-o manualmente.")
            .arg(Valor(pago), numero, Valor(principal), Valor(aberto));
    return QStringLiteral("-O banco pagou %1 pelo título %2, que cobre %3, mais que o saldo em aberto de %4, sem juros "
                          "ou multa que expliquem a diferença; o título não foi baixado: confira o pagamento.")
        .arg(Valor(pago), numero, Valor(principal), Valor(aberto));
}

// Processes the first read entry for the key and ignores any repeats. A refused entry only adds a
// summary row. Otherwise the title is loaded inside a transaction. If it was freed and is not at
// situation 10, ValidaOcorrencia's result decides the outcome: 1 or 6 means rejection, 5 means
// confirmation, 10 means settlement, and 0 means nothing. Any other title only gets kNaoBaixado
// written as its occurrence.
void TdmCNABProcEnv::ProcessaTitulo(qint64 chave, const QSet<qint64>& lista)
{
    const TTituloRetorno* linha = nullptr;
    for (const TTituloRetorno& t : m_retorno)
        if (t.pk_crec == chave) {
            linha = &t;
            break;
        }
    if (!linha)
        return;
    const TTituloRetorno t = *linha;
    if (!t.Recusa.isEmpty()) {
        TResumoRetorno r;
        r.TITULO_SITUACAO = cnabret::kRecusado;
        r.TITULO_NUMERO = NumeroDocumento(chave);
        m_resumo.append(r);
        return;
    }
    TKxTransacao tx(m_conexao);
    auto titulo = TEntidadeCustom::Create<TfinCRec>();
    // Throwing here leaves the transaction uncommitted.
    if (!titulo->Load(chave))
        throw EKxError(QStringLiteral("-Título %1 não encontrado!").arg(chave));
    TKxDataSet* ds = titulo->DataSet();
    const int situacao = ds->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger();
    QString resumo;
    if (lista.contains(chave) && situacao != 10) {
        const int nova = ValidaOcorrencia(t.Processo, situacao);
        // Result 1 comes from "@CANCELAMENTO", and it is counted as a rejection. Result 0 changes
        // nothing and adds no summary row, but the transaction still commits.
        if (nova == 1 || nova == 6) {
            resumo = cnabret::kRejeitado;
            ++m_rejeitados;
        } else if (nova == 5) {
            resumo = cnabret::kConfirmado;
            ++m_confirmados;
        }
        if (nova != 0 && nova != 10) {
            // Each move in its own words: a rejection names the bank's reasons
            // and is never taken for a settlement.
            QString texto = cnabret::kCanceladoBanco;
            if (nova == 5)
                texto = cnabret::kConfirmadoBanco;
            else if (nova == 6)
                texto = cnabret::kRejeitadoBanco + (t.Motivos.isEmpty() ? QString() : QStringLiteral(": ") + t.Motivos);
            titulo->AlteraSituacao(nova, texto.left(cnabret::kTamanhoOcorrencia), TKxDecimal());
            // The bank's number is stored only on confirmation, after the situation change and
            // before the record is posted.
            if (nova == 5 && !t.TITULO_NUMERO_NO_BANCO.isEmpty())
                ds->FieldByName(QStringLiteral("NUMBANCARIO"))->SetAsString(t.TITULO_NUMERO_NO_BANCO);
            ds->Post();
            ds->ApplyChanges(false);
        } else if (nova == 10) {
            // The stored open balance, not the value the file gives the
            // title, is what a payment settles.
            const TKxDecimal saldo = titulo->SaldoAReceber();
            const QString critica =
                CriticaPagamento(t, saldo, ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString().trimmed());
            // The refusal returns before the commit, so nothing of this title is written. Only the
            // refusal and the summary row remain.
            if (!critica.isEmpty()) {
                Recusa(t.Linha, chave, critica);
                TResumoRetorno r;
                r.TITULO_SITUACAO = cnabret::kRecusado;
                r.TITULO_NUMERO = ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString();
                r.TITULO_VALOR = saldo.Rescaled(2);
                r.TITULO_Pago = t.TITULO_VALOR_PAGTO;
                m_resumo.append(r);
                return;
            }
            resumo = cnabret::kRecebido;
            ++m_recebidos;
            TValoresBaixaCRec valores;
            // The stored open balance goes in as the document value. Deductions and additions are
            // those the bank reported.
            valores.ValorDocto = saldo;
            valores.DtOcorrencia = QDateTime(t.TITULO_DATA_BAIXA, QTime(0, 0));
            valores.Data = t.TITULO_DATA_CREDITO;
            valores.Desconto = t.TITULO_DESCONTO;
            valores.Abatimento = t.TITULO_ABATIMENTO;
            valores.OutrasDeducoes = t.TITULO_TARIFA;
            // The receipt names what it deducts, and what it adds.
            if (!t.TITULO_TARIFA.IsZero())
                valores.DescricaoDeducoes = QStringLiteral("TARIFA DE COBRANÇA");
            valores.Juros = t.TITULO_JUROS_MORA + t.TITULO_JUROS;
            valores.Multa = t.TITULO_VALOR_MULTA;
            valores.OutrosAcrescimos = t.TITULO_OUTROS_CREDITOS;
            if (!t.TITULO_OUTROS_CREDITOS.IsZero())
                valores.DescricaoAcrescimos = QStringLiteral("OUTROS CRÉDITOS (CNAB)");
            // A configured document type below 1 falls back to 132.
            valores.TipoDoc = int(m_tipoDoc >= 1 ? m_tipoDoc : 132);
            valores.NumDocto = ArquivoRetorno;
            valores.ContaCorrente = ContaCorrente;
            valores.Conciliado = TfinPreferencia::ConciliaRetorno(QStringLiteral("CNAB"));
            valores.NumeroBancario = t.TITULO_NUMERO_NO_BANCO;
            try {
                // A refused settlement is rethrown with a leading '-', like the module's other
                // messages. Any other exception passes through unchanged.
                TBaixaCRecHandle::Baixa(titulo.get(), valores);
            } catch (const EBaixaRecusada& e) {
                throw EKxError(QStringLiteral("-") + e.Message());
            }
        }
    } else {
        titulo->GravaOcorrencia(situacao, cnabret::kNaoBaixado);
    }
    if (!resumo.isEmpty()) {
        TResumoRetorno r;
        r.TITULO_SITUACAO = resumo;
        r.TITULO_NUMERO = ds->FieldByName(QStringLiteral("NUMDOCTO"))->AsString();
        // The summary's value is the amount paid less the additions, so 102.00 paid with 2.00 of
        // interest shows 100.00.
        r.TITULO_VALOR = t.TITULO_VALOR_PAGTO - t.Total_Acrescimos;
        r.TITULO_Pago = t.TITULO_VALOR_PAGTO;
        r.TITULO_ACRESCIMOS = t.Total_Acrescimos;
        r.TITULO_DESC = t.Total_Descontos;
        r.TITULO_TAR = t.TITULO_TARIFA;
        m_resumo.append(r);
    }
    // Only reached on the paths that did not return early. It commits the situation change, the
    // settlement or the occurrence written above.
    tx.Commit();
}

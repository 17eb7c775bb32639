// The e-mail that tells a client where to see its service note: the list of
// notes to notify and the sending of one of them.
#include "nfeeletronicahandle.h"

#include "nfeeletronicadao.h"
#include "nfsedocumento.h"
#include "nfseemail.h"

#include "consultawssettings.h"
#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "kovareports.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "mergedlayoutmatricprinter.h"
#include "notaeletronica.h"
#include "notasaida.h"
#include "notasaidahandle.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

// EnviaEmailNotificacao appends the client's name to these prefixes to form the log line it
// returns.
const QString TNFEEletronicaHandle::MsgEnviado = QStringLiteral("E-mail enviado com sucesso para: ");
const QString TNFEEletronicaHandle::MsgSemEmail =
    QStringLiteral("Não Enviado: Endereço de e-mail não definido para: ");

namespace nfeeletronicanotificacao {

QString Preferencia(int coluna)
{
    // The value is trimmed, so a blank preference reads as empty.
    return RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(coluna).trimmed();
}

// The PDF carries the client's data: it goes whatever happens.
struct TRemoveArquivo {
    QString arquivo;
    // The destructor removes the file on every exit, including through exceptions. A missing file
    // is simply not removed.
    ~TRemoveArquivo() { QFile::remove(arquivo); }
};

bool ArquivoFeito(const QString& arquivo)
{
    // A file of zero bytes counts as not made.
    const QFileInfo info(arquivo);
    return info.exists() && info.size() > 0;
}

// The RPS document: the report LayoutRPS names, else the registered RPS print.
// Empty when it was made; else why not.
QString GeraDocumentoRPS(int pedidoNota, const QString& arquivo)
{
    QString relatorio = Preferencia(TPrefComercial::LayoutRPS);
    // A blank LayoutRPS preference falls back to the report named "RPS".
    if (relatorio.isEmpty())
        relatorio = QStringLiteral("RPS");
    // The instance is reset before the export, and again by TNovoHost's destructor on every exit,
    // so each export starts with a fresh report host and leaves none behind.
    TKovaReports::ResetInstance();
    const struct TNovoHost {
        ~TNovoHost() { TKovaReports::ResetInstance(); }
    } novo;
    try {
        TKovaReports* host = TKovaReports::GetInstance();
        host->LoadFromFile(relatorio);
        host->SetVariable(QStringLiteral("PK"), pedidoNota);
        host->ExportaPDF(arquivo);
    } catch (const EKxError& erro) {
        QString motivo = erro.Message();
        if (motivo.startsWith(QLatin1Char('-')))
            motivo.remove(0, 1);
        return motivo;
    }
    // An empty result means the PDF was made. A file that is missing or empty after the export
    // gives the "não gerou páginas" reason instead.
    return ArquivoFeito(arquivo) ? QString() : QStringLiteral("O relatório ") + relatorio + QStringLiteral(" não gerou páginas.");
}

// The note's RPS print, through the installed loader of the print module.
QString GeraImpressaoRPS(int pedidoNota, const QString& arquivo)
{
    TDMImpressaoFiscalPrint modulo;
    try {
        // An installed CarregaNota takes precedence; without one, the note is loaded through
        // CarregaRPS. GeraPDF returning false means the print held no note data.
        if (TDMImpressaoFiscalPrint::CarregaNota)
            TDMImpressaoFiscalPrint::CarregaNota(modulo, pedidoNota);
        else
            TNFEEletronicaHandle::CarregaRPS(modulo, pedidoNota);
        if (!modulo.GeraPDF(arquivo))
            return QStringLiteral("A impressão do RPS não trouxe dados da nota.");
    } catch (const EKxError& erro) {
        QString motivo = erro.Message();
        if (motivo.startsWith(QLatin1Char('-')))
            motivo.remove(0, 1);
        return motivo;
    }
    return ArquivoFeito(arquivo) ? QString() : QStringLiteral("A impressão do RPS não gerou o arquivo.");
}

} // namespace nfeeletronicanotificacao

std::unique_ptr<TKxDataSet> TNFEEletronicaHandle::ConsultaNotificacao(int cliente, int tipo, const QString& numeroRps,
                                                                      const QString& numeroNfse, const QDate& de,
                                                                      const QDate& ate)
{
    // NotificacaoRPS selects the RPS query; any other value of tipo selects the NFS-e query, which
    // also filters on the NFS-e number. The list is opened before it is returned, and the caller
    // owns it.
    const TSqlComando comando = tipo == NotificacaoRPS
                                    ? TNFEEletronicaDAO::SqlNotificacaoRPS(cliente, numeroRps, de, ate)
                                    : TNFEEletronicaDAO::SqlNotificacaoNFSe(cliente, numeroNfse, numeroRps, de, ate);
    std::unique_ptr<TKxDataSet> lista = comando.CriaQuery();
    lista->Open();
    return lista;
}

QString TNFEEletronicaHandle::CorpoNotificacaoRPS(const QString& numero, const QString& empresa, const QString& cnpj,
                                                  const QString& valor)
{
    // The eleven entries are joined with CR LF, and the empty entries become blank lines.
    return QStringList{QStringLiteral("Caro Cliente;"),
                       QString(),
                       QStringLiteral("Esta mensagem refere-se ao documento No.") + numero,
                       QStringLiteral("emitido pelo prestador de serviços: "),
                       QString(),
                       QStringLiteral("Razão Social: ") + empresa,
                       QStringLiteral("CNPJ: ") + cnpj,
                       QStringLiteral("Valor: R$ ") + valor,
                       QString(),
                       QStringLiteral("Cordialmente,"),
                       QStringLiteral("Departamento Financeiro")}
        .join(QStringLiteral("\r\n"));
}

void TNFEEletronicaHandle::CarregaRPS(TDMImpressaoFiscalPrint& modulo, const QVariant& nota)
{
    const QString layout = nfeeletronicanotificacao::Preferencia(TPrefComercial::LayoutMatricPedVenda);
    // The messages start with '-', which the PDF generators strip before reporting them.
    if (layout.isEmpty())
        throw EKxError(QStringLiteral("-Layout de impressão da nota não definido nas preferências comerciais."));
    TNotaSaida notaSaida;
    notaSaida.LoadByPk(nota.toLongLong());
    if (notaSaida.IsEmpty())
        throw EKxError(QStringLiteral("-Nota ") + nota.toString() + QStringLiteral(" não encontrada."));
    // The text print goes to the program's print file, the data sets to the
    // module; the file, with the client's data, does not stay.
    const struct TRemoveTexto {
        // TRemoveTexto's destructor deletes the print file when the function exits, including when
        // ImprimeNota throws.
        ~TRemoveTexto() { QFile::remove(TMergedLayoutMatricPrinter::ArquivoNota()); }
    } remove;
    // Passing the module routes the note's data sets into it for the PDF.
    TNotaSaidaHandle::ImprimeNota(&notaSaida, layout, QString(), QString(), -1, true, true, &modulo);
}

QString TNFEEletronicaHandle::EnviaEmailNotificacao(int pedidoNota, int tipo, bool copia, const QString& numero,
                                                    const QString& codigoVerificacao, const QString& inscricao)
{
    using namespace nfeeletronicanotificacao;
    Q_UNUSED(inscricao)  // the link carries the company's own registration
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    const TSqlComando destinatario =
        TNFEEletronicaDAO::SqlDestinatarioNotificacao(empresa->GetFieldAsInteger(TEmpresa::PK_Empresas), pedidoNota);
    // Columns 0, 1 and 2 of the first row are the client's name, the e-mail and the total. The
    // total is read from text by LeDecimal.
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), destinatario.Sql, destinatario.Params);
    // A note without a recipient row raises an error instead of returning a log line.
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Nota ") + QString::number(pedidoNota) + QStringLiteral(" não encontrada."));
    const QString nome = kxsql::Text(linhas[0].value(0)).trimmed();
    const QString email = kxsql::Text(linhas[0].value(1)).trimmed();
    TKxDecimal total;
    TNFSeDocumento::LeDecimal(kxsql::Text(linhas[0].value(2)).trimmed(), &total);
    // A client without an e-mail returns before any PDF is made and before the sender is checked.
    if (email.isEmpty())
        return MsgSemEmail + nome;
    if (!TNFSeEmail::Remetente)
        throw EKxError(QStringLiteral("-O envio de e-mail não está disponível."));

    const QString numeroDoc = numero.trimmed();
    const bool rps = tipo == NotificacaoRPS;
    // The RPS kind names its file "Doc_" plus the number, with the "Doc" argument. The NFS-e kind
    // uses the bare number, with "NFSe".
    const QString arquivo = rps ? TNFSeEmail::ArquivoTemporario(QStringLiteral("Doc_") + numeroDoc, QStringLiteral("Doc"))
                                : TNFSeEmail::ArquivoTemporario(numeroDoc, QStringLiteral("NFSe"));
    // The guard is in place before anything is written. Any leftover file is then removed, so
    // ArquivoFeito cannot mistake a stale file for a new one.
    const TRemoveArquivo remove{arquivo};
    QFile::remove(arquivo);
    // A non-empty reason stops the sending, and the returned line carries the document number, the
    // client and the reason.
    const QString falha = rps ? GeraDocumentoRPS(pedidoNota, arquivo) : GeraImpressaoRPS(pedidoNota, arquivo);
    if (!falha.isEmpty())
        return QStringLiteral("Não Enviado: PDF do documento ") + numeroDoc + QStringLiteral(" não gerado para: ")
               + nome + QStringLiteral(" (") + falha + QStringLiteral(")");

    const QString nomeEmpresa = empresa->GetFieldAsString(TEmpresa::NomeEmpresa);
    const QString cnpj = empresa->GetFieldAsString(TEmpresa::CNPJ);
    TNFSeEmail::TMensagem m;
    m.Para = email;
    m.Anexo = arquivo;
    m.CopiaUsuario = copia;
    m.Formatada = true;
    if (rps) {
        m.Assunto = QStringLiteral("Doc. ") + numeroDoc + QStringLiteral(" - ") + nomeEmpresa;
        m.Corpo = CorpoNotificacaoRPS(numeroDoc, nomeEmpresa, cnpj, TNFSeEmail::Valor(total));
    } else {
        TNFSeEmail::TDados d;
        d.NumeroNfe = numeroDoc;
        d.CodigoVerificacao = codigoVerificacao.trimmed();
        d.TotalGeral = total;
        d.NomeEmpresa = nomeEmpresa;
        d.Cnpj = cnpj;
        d.Ccm = empresa->GetFieldAsString(TEmpresa::ccm).trimmed();
        const QString modelo = TNFSeEmail::ModeloLink();
        // The link is built only when a model exists. It uses the company's trimmed CCM rather
        // than the registration passed in.
        if (!modelo.isEmpty())
            d.Link = TNFEEletronicaConsultaDAO::Link(modelo, d.Ccm, d.NumeroNfe, d.CodigoVerificacao);
        d.Portal = TConsultaWsSettings::EnderecoPortalNFSe();
        m.Assunto = TNFSeEmail::Assunto;
        m.Corpo = QStringLiteral("Caro Cliente;\r\n\r\n") + TNFSeEmail::Corpo(d);
    }
    // The success line is returned only after Remetente returns.
    TNFSeEmail::Remetente(m);
    return MsgEnviado + nome;
}

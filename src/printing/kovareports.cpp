/*
 * Keeps a program-wide registry of report builders, keyed by the upper-case base name of a report
 * file, and one shared host that runs them. A run needs LoadFromFile first, which checks the
 * registry and sets the loaded name. PrepareReport then calls the registered builder with the
 * host, so the builder can read the host's variables, and keeps the pages in m_preparado.
 * ShowReport, ExportaPDF and SalvarPDF hand those pages to the preview hook or write them to a
 * PDF. The rest are helper functions reports call: dates, padding, stock balance, search dialogs,
 * and dialog values kept per login and report in an INI file.
 */
#include "kovareports.h"

#include "cooperador.h"
#include "dmimpressaofiscalprint.h"
#include "empresa.h"
#include "estoque.h"
#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxnumberutils.h"
#include "runtimesession.h"
#include "session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace kovareports {

QHash<QString, TKovaReports::TFabrica>& Registro()
{
    // Made on first call, so a registration reaches it whatever order the files' statics are set
    // up in.
    static QHash<QString, TKovaReports::TFabrica> registro;
    return registro;
}

std::unique_ptr<TKovaReports>& Instancia()
{
    // Empty until GetInstance, and emptied again by ResetInstance.
    static std::unique_ptr<TKovaReports> instancia;
    return instancia;
}

QString Login()
{
    // Each link may be missing; any missing link gives an empty login, so the stored values then
    // share one empty-login group.
    TSession* sessao = RunTimeSession() ? RunTimeSession()->GetSession() : nullptr;
    TCooperador* cooperador = sessao ? sessao->GetCooperador() : nullptr;
    return cooperador ? cooperador->Login().trimmed() : QString();
}

}  // namespace kovareports

std::function<void(const TRelatorioDocumento&, const QString&)> TKovaReports::PreviewHook;
std::function<QStringList(const QString&, const QString&, bool)> TKovaReports::ConsultaHook;

TKovaReports::TKovaReports() : m_parametros(std::make_unique<TKxClientDataSet>())
{
    // The two string fields are 50 and 20 wide; AddParamCombo cuts its values to these sizes.
    TKxFieldDef chave;
    chave.Name = QStringLiteral("CampoChave");
    chave.DataType = ftString;
    chave.Size = 50;
    TKxFieldDef lista;
    lista.Name = QStringLiteral("CampoLista");
    lista.DataType = ftString;
    lista.Size = 20;
    m_parametros->FieldDefs() = {chave, lista};
    m_parametros->CreateDataSet();
}

TKovaReports* TKovaReports::GetInstance()
{
    auto& instancia = kovareports::Instancia();
    // Created on first use; after ResetInstance the next call builds a fresh host with empty
    // variables and parameter rows.
    if (!instancia)
        instancia.reset(new TKovaReports);
    return instancia.get();
}

void TKovaReports::ResetInstance()
{
    kovareports::Instancia().reset();
}

void TKovaReports::Registra(const QString& nome, const TFabrica& fabrica)
{
    // "rps" and "C:\Rel\RPS.sr" both register under "RPS". QHash::insert replaces, so a second
    // registration of a name wins.
    kovareports::Registro().insert(NomeBase(nome).toUpper(), fabrica);
}

bool TKovaReports::Registrado(const QString& path)
{
    const QString nome = NomeBase(path);
    // A blank or separator-only path has an empty base name and is never registered.
    return !nome.isEmpty() && kovareports::Registro().contains(nome.toUpper());
}

QStringList TKovaReports::Nomes()
{
    // The keys are already upper-case, so the sorted list shows them that way.
    QStringList nomes = kovareports::Registro().keys();
    nomes.sort();
    return nomes;
}

QString TKovaReports::NomeBase(const QString& path)
{
    QString nome = path.trimmed();
    // Either separator counts. "Relatorios/Pedido.kr" has its last one at index 10, so mid(11)
    // keeps "Pedido.kr". The dot at 6 leaves "Pedido". With no separator, -1 + 1 keeps the whole
    // text. A leading dot (ponto 0) is not taken as an extension.
    const int barra = qMax(nome.lastIndexOf(QLatin1Char('\\')), nome.lastIndexOf(QLatin1Char('/')));
    nome = nome.mid(barra + 1);
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    return (ponto > 0 ? nome.left(ponto) : nome).trimmed();
}

void TKovaReports::LoadFromFile(const QString& path)
{
    // Checked before any state changes, so a refused name leaves the loaded report and its pages
    // as they were.
    if (!Registrado(path))
        throw EKxError(QStringLiteral("-Relatório ") + path.trimmed() + QStringLiteral(" não disponível nesta instalação."));
    m_nome = NomeBase(path).toUpper();
    // Variables set before loading are kept; only the pages are cleared.
    m_preparado = TRelatorioDocumento();
}

TRelatorioDocumento TKovaReports::PrepareReport()
{
    if (m_nome.isEmpty())
        throw EKxError(QStringLiteral("-Nenhum relatório carregado."));
    // Cleared before the builder runs, so a builder that raises leaves no stale pages behind.
    // SalvarPDF would otherwise reuse those pages.
    m_preparado = TRelatorioDocumento();
    m_preparado = kovareports::Registro().value(m_nome)(*this);
    return m_preparado;
}

void TKovaReports::ShowReport()
{
    // The report is built before the hook is checked, so a builder's error comes ahead of the
    // missing-preview one.
    PrepareReport();
    if (!PreviewHook)
        throw EKxError(QStringLiteral("-A visualização de relatórios não está disponível nesta instalação."));
    PreviewHook(m_preparado, m_nome);
}

void TKovaReports::ShowReportFile(const QString& path)
{
    // Unlike LoadFromFile, an unregistered name just returns.
    if (!Registrado(path))
        return;
    LoadFromFile(path);
    ShowReport();
}

void TKovaReports::ExportaPDF(const QString& fileName)
{
    PrepareReport();
    m_preparado.GeraPDF(fileName);
}

QString TKovaReports::AddParamCombo(const QString& pk, const QString& nome)
{
    // Each call appends and posts one row; the result is always an empty string.
    m_parametros->Append();
    m_parametros->FieldByName(QStringLiteral("CampoChave"))->SetAsString(pk.left(50));
    m_parametros->FieldByName(QStringLiteral("CampoLista"))->SetAsString(nome.left(20));
    m_parametros->Post();
    return QString();
}

QString TKovaReports::LimpaParam()
{
    // Each Delete removes the current row, so the loop empties the set from the first row on.
    m_parametros->First();
    while (!m_parametros->IsEmpty())
        m_parametros->Delete();
    return QString();
}

QString TKovaReports::Usuario()
{
    TSession* sessao = RunTimeSession() ? RunTimeSession()->GetSession() : nullptr;
    TCooperador* cooperador = sessao ? sessao->GetCooperador() : nullptr;
    return cooperador ? cooperador->Nome() : QString();
}

QString TKovaReports::getEmpresa()
{
    TSession* sessao = RunTimeSession() ? RunTimeSession()->GetSession() : nullptr;
    TEmpresa* empresa = sessao ? sessao->GetEmpresa() : nullptr;
    if (!empresa)
        return QString();
    // Code and name, each trimmed, joined as "12 - Loja Centro". Empty when there is no session or
    // company.
    return empresa->GetFieldAsString(TEmpresa::PK_Empresas).trimmed() + QStringLiteral(" - ")
           + empresa->GetFieldAsString(TEmpresa::NomeEmpresa).trimmed();
}

QString TKovaReports::ValorExtenso(const QString& valor)
{
    TKxDecimal d;
    if (!TKxDecimal::TryParse(valor.trimmed(), &d))
        throw EKxError(QStringLiteral("-Valor inválido: ") + valor);
    // The text is checked as a decimal first, so an unparsable value raises instead of being
    // spelled as zero.
    return ::ValorExtenso(true, d.ToDouble());
}

QDate TKovaReports::LeData(const QString& texto)
{
    // Only day/month/year with a four-digit year parses. A day that does not exist in its month is
    // invalid and raises.
    const QDate data = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("-'") + texto + QStringLiteral("' não é uma data válida."));
    return data;
}

int TKovaReports::DiasEntreDatas(const QString& data1, const QString& data2)
{
    // The absolute value makes the order of the two dates irrelevant.
    return int(std::abs(LeData(data1).daysTo(LeData(data2))));
}

int TKovaReports::MesesEntreDatas(const QString& data1, const QString& data2)
{
    // 61 days gives 61 / 30.4375 ≈ 2.004, truncated to 2; 30 days gives 0.
    return int(std::abs(LeData(data1).daysTo(LeData(data2))) / 30.4375);
}

QDate TKovaReports::AdicionaDias(const QString& data, int qtde)
{
    return LeData(data).addDays(qtde);
}

QDate TKovaReports::AdicionaMeses(const QString& data, int qtde)
{
    // Past the end of a shorter month the date stops on its last day.
    return LeData(data).addMonths(qtde);
}

QDate TKovaReports::PrimeiroDiaMes(const QString& data)
{
    const QDate d = LeData(data);
    return QDate(d.year(), d.month(), 1);
}

QDate TKovaReports::UltimoDiaMes(const QString& data)
{
    const QDate d = LeData(data);
    return QDate(d.year(), d.month(), d.daysInMonth());
}

QString TKovaReports::R_Pad(const QString& texto1, int tamanho, const QString& texto2)
{
    // R_Pad("AB", 5, "*") gives "AB***". The fill is repeated by the count of missing characters,
    // so a two-character fill gives a longer result.
    if (texto1.size() < tamanho)
        return texto1 + texto2.repeated(tamanho - texto1.size());
    // A text already as long cuts to the size: "ABCDEF" with 3 gives "ABC". A negative size gives
    // "".
    return texto1.left(qMax(0, tamanho));
}

QString TKovaReports::getSaldoProduto(const QString& produto, const QString& local, const QString& data)
{
    bool ok = false;
    const int numero = local.trimmed().toInt(&ok);
    // The location must be a whole number and the product non-blank; otherwise the balance is "0"
    // without querying stock.
    if (!ok || produto.trimmed().isEmpty())
        return QStringLiteral("0");
    // Every '.' in the formatted balance is removed. The date still has to parse, or LeData
    // raises.
    return KxFormatDecimal(TEstoque::SaldoDisponivel(produto.trimmed(), numero, LeData(data)))
        .remove(QLatin1Char('.'));
}

QString TKovaReports::getFrmConsulta(const QString& sql, const QString& campoRet)
{
    if (!ConsultaHook)
        return QString();
    // The first chosen value; value(0) of an empty list is "", as is a missing hook.
    return ConsultaHook(sql, campoRet, false).value(0);
}

QString TKovaReports::getFrmConsultaMultSelect(const QString& sql, const QString& campoRet,
                                               const QString& tipoRetorno)
{
    if (!ConsultaHook)
        return QString();
    return JuntaSelecao(ConsultaHook(sql, campoRet, true), tipoRetorno);
}

QString TKovaReports::JuntaSelecao(const QStringList& valores, const QString& tipoRetorno)
{
    if (valores.isEmpty())
        return QString();
    const bool texto = tipoRetorno.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    QStringList partes;
    for (QString v : valores) {
        // With "S", ["O'Neil", "Ana"] becomes "'O''Neil','Ana' ". With any other type, ["1", "2"]
        // becomes "1,2 ".
        if (texto)
            v = QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        partes << v;
    }
    return partes.join(QLatin1Char(',')) + QLatin1Char(' ');
}

QString& TKovaReports::ArquivoValores()
{
    // Empty unless set; kovareports::ArquivoValores then uses the default file.
    static QString arquivo;
    return arquivo;
}

namespace kovareports {

QString ArquivoValores()
{
    const QString& arquivo = TKovaReports::ArquivoValores();
    if (!arquivo.isEmpty())
        return arquivo;
    // "Relatorios.ini" in the application's writable configuration folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("Relatorios.ini"));
}

}  // namespace kovareports

QString TKovaReports::SalvaValorComponente(const QString& componente, const QString& tipo, const QVariant& valor)
{
    const QString t = tipo.trimmed().toUpper();
    // Types other than "C" and "B" store nothing; case and blanks are ignored.
    if (t != QLatin1String("C") && t != QLatin1String("B"))
        return QString();
    const QString arquivo = kovareports::ArquivoValores();
    // The folder is made first so QSettings can write into a configuration folder that does not
    // exist yet.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSettings ini(arquivo, QSettings::IniFormat);
    // Key "login/NOME.componente", for example "maria/RPS.edtData". The name comes from the last
    // LoadFromFile.
    const QString chave = kovareports::Login() + QLatin1Char('/') + m_nome + QLatin1Char('.') + componente;
    ini.setValue(chave, t == QLatin1String("B") ? QVariant(valor.toBool()) : QVariant(valor.toString()));
    // Written at once, so a later read, even by another settings object, finds the value.
    ini.sync();
    return QString();
}

QVariant TKovaReports::CarregaValorComponente(const QString& componente, const QString& tipo)
{
    const QString t = tipo.trimmed().toUpper();
    if (t != QLatin1String("C") && t != QLatin1String("B"))
        return QVariant();
    QSettings ini(kovareports::ArquivoValores(), QSettings::IniFormat);
    const QString chave = kovareports::Login() + QLatin1Char('/') + m_nome + QLatin1Char('.') + componente;
    if (t == QLatin1String("B"))
        return ini.value(chave, false).toBool();
    return ini.value(chave, QString()).toString();
}

bool TKovaReports::SalvarPDF(const QString& arquivoDestino)
{
    // Builds only when no pages are held. Pages already prepared are written as they are, even if
    // variables changed since.
    if (m_preparado.FolhaCount() == 0)
        PrepareReport();
    m_preparado.GeraPDF(arquivoDestino);
    // Always true; failures come as exceptions.
    return true;
}

void RegistraRelatoriosImpressao()
{
    TKovaReports::Registra(QStringLiteral("RPS"), [](TKovaReports& host) {
        // The note loader is installed elsewhere; without it the report refuses.
        if (!TDMImpressaoFiscalPrint::CarregaNota)
            throw EKxError(QStringLiteral("-A impressão do RPS não está disponível nesta instalação."));
        TDMImpressaoFiscalPrint modulo;
        // The note key is the host's "PK" variable, looked up case-insensitively through Variable.
        TDMImpressaoFiscalPrint::CarregaNota(modulo, host.Variable(QStringLiteral("PK")));
        TRelatorioDocumento documento;
        // Gera returning false means nothing to print; the error names the note's key.
        if (!modulo.Gera(&documento))
            throw EKxError(QStringLiteral("-Não há dados do RPS para a nota ")
                           + host.Variable(QStringLiteral("PK")).toString() + QStringLiteral("."));
        return documento;
    });
}

/*
 * Gathers what the DANFE printing, the batch e-mail and the XML export share: a note is read from
 * the current row of the authorised notes' list, the settings from the session company, and the
 * note's XML, taken from the repository when filed there, is loaded into a TDanfe with its
 * orientation, logo and phrase. Alongside it finds the bank slips and cancellation event of a
 * note, fills the e-mail tags and builds the extra report. TGravacaoArquivos writes each file of
 * one run at most once, and TExportaXmlNfe uses it to save a note's XML, correction letters and
 * cancellation event.
 */
#include "danfelotehandle.h"

#include "danfe.h"
#include "nfeconfiguracao.h"
#include "repositorioxmlhandle.h"

#include "config.h"
#include "empresa.h"
#include "enviarboletodao.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kovareports.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace danfelote {

// The text of the first element of that local name, read as XML.
QString PrimeiroTexto(const QByteArray& xml, QLatin1String nome)
{
    // Finds the first element of that name in document order, at any depth. Malformed XML ends the
    // loop at the error, so only a match before it is returned.
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (leitor.isStartElement() && leitor.name() == nome)
            return leitor.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return {};
}

// A note number as a file name: the number and nothing that leaves the folder.
QString NumeroArquivo(const QString& numero)
{
    QString nome;
    // Only letters, digits, '-' and '_' are kept, so " 00/123 " becomes "00123" and no separator
    // or ".." can reach the path. A number made only of other characters gives "", which callers
    // take as no file.
    for (const QChar c : numero.trimmed())
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            nome += c;
    return nome;
}

}  // namespace danfelote

bool TDanfeNota::Cancelada() const
{
    // A blank field or "0" means no cancelling protocol; any other text counts as voided.
    const QString c = Cancel.trimmed();
    return !c.isEmpty() && c != QLatin1String("0");
}

TDanfeNota TDanfeNota::DaLista(TKxDataSet* lista)
{
    // A column absent from the query gives null here, and the note keeps that field's default: 0,
    // empty text, an invalid date or a default decimal.
    const auto campo = [lista](const char* nome) -> TKxField* { return lista->FindField(QString::fromLatin1(nome)); };
    const auto texto = [&campo](const char* nome) {
        TKxField* f = campo(nome);
        return f ? f->AsString() : QString();
    };
    TDanfeNota n;
    n.PkNota = campo("PK_PEDIDONOTA") ? campo("PK_PEDIDONOTA")->AsLargeInt() : 0;
    n.Numero = texto("NUMERO").trimmed();
    n.PkCliFor = campo("PK_CLIFOR") ? campo("PK_CLIFOR")->AsLargeInt() : 0;
    n.Nome = texto("NOME").trimmed();
    // A null carrier is stored as 0, the same as no column.
    n.FkTransp = campo("FK_TRANSP") && !campo("FK_TRANSP")->IsNull() ? campo("FK_TRANSP")->AsLargeInt() : 0;
    n.IdNfe = texto("ID_NFE").trimmed();
    n.Protocolo = texto("NUMPROTOCOLOREC").trimmed();
    // The XML column is read as text and kept as UTF-8 bytes for the XML readers.
    n.Xml = texto("XMLNFE").toUtf8();
    n.Cancel = texto("CANCEL").trimmed();
    n.Contingencia = texto("CONTINGENCIA").trimmed();
    if (TKxField* f = campo("DATAEMISSAO"))
        n.Emissao = f->AsDate();
    if (TKxField* f = campo("TOTALGERAL"); f && !f->IsNull())
        n.Total = f->AsBCD();
    if (TKxField* f = campo("PARCELAS"))
        n.Parcelas = f->AsInteger();
    return n;
}

TDanfeOpcoes TDanfeOpcoes::DaSessao()
{
    TSession* sessao = RunTimeSession()->GetSession();
    TEmpresa* empresa = sessao->GetEmpresa();
    // The preference key selects both the NF-e configuration and the FATPREFERENCIA row read
    // below.
    const int preferencia = empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia);
    const TNfeConfiguracao nfe = TNfeConfiguracao::Carrega(preferencia);
    TDanfeOpcoes o;
    o.TipoDanfe = nfe.TipoDanfe.trimmed();
    o.PathLogoDanfe = nfe.PathLogoDanfe.trimmed();
    o.MsgEmailNFe = nfe.MsgEmailNFe;
    o.AssuntoNFe = nfe.AssuntoNFe;
    // Flags are on only when the trimmed text is exactly "1".
    o.CopiarEmailDanfe = nfe.CopiarEmailDanfe.trimmed() == QLatin1String("1");
    o.RelAdicionalDanfe = nfe.RelAdicionalDanfe.trimmed();
    o.AnexarBoletos = TSqlComando{QStringLiteral("SELECT ANEXARBOLETOSJUNTODANFE FROM FATPREFERENCIA "
                                                 "WHERE PK_PREFERENCIA = :PK"),
                                  {{QStringLiteral("PK"), preferencia}}}
                          .PrimeiroValor()
                          .toString()
                          .trimmed() == QLatin1String("1");
    o.PastaTemporaria = sessao->GetConfig()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    o.Empresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
    return o;
}

QString TDanfeLoteHandle::NomeLote(const QString& numero)
{
    // Only characters 2 to 6 are kept: "0012345" gives "01234", and a single character gives "".
    return numero.mid(1, 5);
}

QString TDanfeLoteHandle::NumeroCurto(const QString& chave)
{
    // A key shorter than 26 characters gives "" and one shorter than 34 gives only what is there.
    return chave.mid(25, 9);
}

QByteArray TDanfeLoteHandle::XmlDaNota(const TDanfeNota& nota)
{
    // The repository's copy wins; the XML stored with the note is only the fallback when the
    // repository returns empty text.
    const QString filed = TRepositorioXmlHandle::CarregaXml(nota.PkNota);
    return filed.isEmpty() ? nota.Xml : filed.toUtf8();
}

QString TDanfeLoteHandle::Ambiente(const QByteArray& xml)
{
    return danfelote::PrimeiroTexto(xml, QLatin1String("tpAmb"));
}

bool TDanfeLoteHandle::EmContingenciaScan(const QByteArray& xml)
{
    // True only when tpEmis reads exactly "3"; an absent element gives false.
    return danfelote::PrimeiroTexto(xml, QLatin1String("tpEmis")) == QLatin1String("3");
}

void TDanfeLoteHandle::Prepara(TDanfe& danfe, const TDanfeNota& nota, const TDanfeOpcoes& opcoes)
{
    const QByteArray xml = XmlDaNota(nota);
    // Loading comes first, so an XML that holds no NF-e raises before any setting is changed.
    danfe.CarregaXml(xml);
    danfe.SetOrientacao(opcoes.TipoDanfe == QLatin1String("1") ? TDanfe::TOrientacao::Retrato
                                                               : TDanfe::TOrientacao::Paisagem);
    // The logo's success is not checked: an unreadable file leaves the DANFE without a logo.
    if (!opcoes.PathLogoDanfe.isEmpty())
        danfe.CarregaLogotipo(opcoes.PathLogoDanfe);
    // The phrase goes to the drawing; the XML keeps the environment the
    // authority signed.
    if (!nota.Cancelada()) {
        danfe.SetFraseHomologacao(QStringLiteral("SEM VALOR FISCAL"));
        danfe.SetFraseSempre(false);
    } else if (Ambiente(xml) == QLatin1String("1")) {
        danfe.SetFraseHomologacao(QStringLiteral("NF-E CANCELADA"));
        danfe.SetFraseSempre(true);
    } else {
        danfe.SetFraseHomologacao(QStringLiteral("SEM VALOR FISCAL / NF-E CANCELADA"));
        danfe.SetFraseSempre(true);
    }
}

QString TDanfeLoteHandle::PastaTemporaria(const TDanfeOpcoes& opcoes)
{
    return opcoes.PastaTemporaria.isEmpty() ? QDir::tempPath() : opcoes.PastaTemporaria;
}

QStringList TDanfeLoteHandle::Boletos(const TDanfeNota& nota, const TDanfeOpcoes& opcoes)
{
    QStringList arquivos;
    if (!opcoes.AnexarBoletos)
        return arquivos;
    const QString numero = danfelote::NumeroArquivo(nota.Numero);
    if (numero.isEmpty())
        return arquivos;
    const QDir pasta(TEnviarBoletoDAO::PastaBoletos(opcoes.PastaTemporaria, opcoes.Empresa));
    // One file per instalment, from 1 up to Parcelas: number "001234" with 3 instalments looks for
    // 00123401.pdf, 00123402.pdf and 00123403.pdf. Zero or fewer instalments gives an empty list.
    for (int i = 1; i <= nota.Parcelas; ++i) {
        const QString arquivo = pasta.filePath(numero + QStringLiteral("%1.pdf").arg(i, 2, 10, QLatin1Char('0')));
        // Missing slips are skipped, not reported.
        if (QFileInfo::exists(arquivo))
            arquivos << arquivo;
    }
    return arquivos;
}

QString TDanfeLoteHandle::ArquivoCancelamento(const TDanfeNota& nota)
{
    // Only a key of exactly 44 digits is accepted, so the name built from it stays inside the XML
    // folder.
    static const QRegularExpression chave(QStringLiteral("^[0-9]{44}$"));
    if (!chave.match(nota.IdNfe).hasMatch())
        return {};
    const QString arquivo = QDir(TRepositorioXmlHandle::PastaXmlNFe()).filePath(nota.IdNfe + QStringLiteral("-caneve.xml"));
    return QFileInfo::exists(arquivo) ? arquivo : QString();
}

QString TDanfeLoteHandle::SubstituiTags(const QString& texto, const TDanfeNota& nota)
{
    QString t = texto;
    // Each tag is replaced in every occurrence, ignoring letter case. An invalid emission date
    // gives empty text, and the total is shown with two decimals.
    const std::pair<const char*, QString> tags[] = {
        {"<NomeCliente>", nota.Nome},
        {"<NumeroNF>", nota.Numero},
        {"<ChaveNFe>", nota.IdNfe},
        {"<DtEmissao>", nota.Emissao.toString(QStringLiteral("dd/MM/yyyy"))},
        {"<ValorTotalNF>", KxFormatDecimal(nota.Total.Rescaled(2))},
    };
    for (const auto& [tag, valor] : tags)
        t.replace(QString::fromLatin1(tag), valor, Qt::CaseInsensitive);
    return t;
}

int TDanfeLoteHandle::PortaEmail(const QString& texto)
{
    bool ok = false;
    const int porta = texto.trimmed().toInt(&ok);
    // Blanks around the number are allowed: " 587 " gives 587, while "0", "70000" or "abc" raise
    // with the text as typed.
    if (!ok || porta < 1 || porta > 65535)
        throw EKxError(QStringLiteral("-A porta do servidor de e-mail (\"%1\") deve ser um número de 1 a 65535. "
                                      "Corrija o cadastro do usuário.")
                           .arg(texto.trimmed()));
    return porta;
}

// ------------------------------------------------------------ files of a run

QString TGravacaoArquivos::Caminho(const QString& nome) const
{
    return QDir(m_pasta).filePath(nome);
}

bool TGravacaoArquivos::JaGravado(const QString& nome) const
{
    // Names are compared in lower case, so "S_NFe12.xml" and "s_nfe12.XML" count as the same file.
    return m_gravados.contains(nome.toLower());
}

bool TGravacaoArquivos::Grava(const QString& nome, const QByteArray& conteudo)
{
    if (JaGravado(nome))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile arquivo(Caminho(nome));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw EKxError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(Caminho(nome), arquivo.errorString()));
    // The name is recorded only after a successful commit; a write that raised can be tried again.
    m_gravados.insert(nome.toLower());
    return true;
}

bool TGravacaoArquivos::Copia(const QString& origem, const QString& nome)
{
    QFile arquivo(origem);
    // The source is read whole and then goes through Grava, so a name already written gives false
    // without copying.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EKxError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(origem, arquivo.errorString()));
    return Grava(nome, arquivo.readAll());
}

bool TExportaXmlNfe::Exporta(const TDanfeNota& nota, QStringList* log)
{
    const QString numero = danfelote::NumeroArquivo(nota.Numero);
    log->append(QStringLiteral("Adicionando XML referente a Nota %1 para o arquivo. ").arg(nota.Numero));
    const QString tpNF = danfelote::PrimeiroTexto(nota.Xml, QLatin1String("tpNF"));
    // tpNF "1" gives the S_NFe prefix; any other value, or none, gives E_NFe. Number "123" with
    // tpNF "1" is saved as S_NFe123.xml.
    const QString nome = (tpNF == QLatin1String("1") ? QStringLiteral("S_NFe") : QStringLiteral("E_NFe")) + numero
                         + QStringLiteral(".xml");
    // A repeated name stops here, before the correction letters and cancellation event of the
    // second note are saved.
    if (!m_arquivos.Grava(nome, nota.Xml)) {
        log->append(QStringLiteral("Falha: o arquivo %1 já foi gravado por outra nota nesta execução; a nota %2 "
                                   "(chave %3) não foi salva.")
                        .arg(nome, nota.Numero, nota.IdNfe));
        log->append(QString(57, QLatin1Char('-')));
        return false;
    }
    std::unique_ptr<TKxDataSet> cartas =
        TSqlComando{QStringLiteral("SELECT SEQ, XML FROM CCE WHERE FK_PEDIDONOTA = :PK AND XML IS NOT NULL ORDER BY SEQ"),
                    {{QStringLiteral("PK"), nota.PkNota}}}
            .CriaQuery();
    cartas->Open();
    // The ".xml" is cut so each letter is named after the note: S_NFe123.xml with SEQ 2 gives
    // S_NFe123_CCe_2.xml.
    const QString semExtensao = nome.left(nome.size() - 4);
    for (; !cartas->Eof(); cartas->Next()) {
        const QString carta = semExtensao + QStringLiteral("_CCe_") + cartas->FieldByName(QStringLiteral("SEQ"))->AsString()
                              + QStringLiteral(".xml");
        // The result is not checked: a letter whose name was already written is skipped silently.
        m_arquivos.Grava(carta, cartas->FieldByName(QStringLiteral("XML"))->AsString().toUtf8());
    }
    const QString evento = TDanfeLoteHandle::ArquivoCancelamento(nota);
    if (!evento.isEmpty())
        m_arquivos.Copia(evento, nota.IdNfe + QStringLiteral("-caneve.xml"));
    log->append(QString(57, QLatin1Char('-')));
    return true;
}

QString TDanfeLoteHandle::RelatorioAdicional(const TDanfeOpcoes& opcoes, const TDanfeNota& nota, const QString& pasta)
{
    const QString relatorio = opcoes.RelAdicionalDanfe.trimmed();
    if (relatorio.isEmpty() || !TKovaReports::Registrado(relatorio))
        return QString();
    QString nome = relatorio;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes are turned into '/' first so QFileInfo finds the file name on any platform.
    // "C:\rel\Extra.kr" for note " 55 " gives "Extra.kr_55.pdf", and removing the first ".kr", in
    // any letter case, gives "Extra_55.pdf".
    nome = QFileInfo(nome).fileName() + QStringLiteral("_") + nota.Numero.trimmed() + QStringLiteral(".pdf");
    const int kr = nome.indexOf(QStringLiteral(".kr"), 0, Qt::CaseInsensitive);
    if (kr >= 0)
        nome.remove(kr, 3);
    const QString arquivo = QDir(pasta).filePath(nome);
    // The destructor resets the report host on every exit from here, including when loading or
    // exporting raises.
    struct TLibera {
        ~TLibera() { TKovaReports::ResetInstance(); }
    } libera;
    TKovaReports* host = TKovaReports::GetInstance();
    host->LoadFromFile(relatorio);
    host->SetVariable(QStringLiteral("PK"), nota.PkNota);
    host->ExportaPDF(arquivo);
    return arquivo;
}

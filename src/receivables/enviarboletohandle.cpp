/*
 * Generates bank slips for the titles a user marks in a selected list, and optionally mails them.
 * SelecionaTitulos opens the title query into m_titulos, and MarcaTitulo keeps the chosen keys.
 * GeraBoletos walks that query, and for each marked row it commits a number in its own
 * transaction, fills a slip from the row and the company record, and adds the slip to the shared
 * image holder. It then exports the slip as a PDF or a picture in the company's working folder and
 * can mail it with the note's text and document. PreencheBoleto and EnviaEmail read whatever row
 * the GeraBoletos loop is on, so they must only run inside it.
 */
#include "enviarboletohandle.h"

#include "fincrec.h"

#include "clifordao.h"
#include "consultawssettings.h"
#include "crecdao.h"
#include "config.h"
#include "enviarboletodao.h"
#include "envioboletoemail.h"
#include "entidadecustom.h"
#include "freeboleto.h"
#include "freeboletoimagem.h"
#include "freeboletolist.h"
#include "freeboletorotinas.h"
#include "impressaoboleto.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "perfilcnabservico.h"
#include "runtimesession.h"
#include "erpinfo.h"

#include <QDir>
#include <QUrl>
#include <QFile>
#include <QRegularExpression>

// The occurrence text written against a title that already carries a bank number when NumeraTitulo
// numbers it again.
const QString TEnviarBoletoHandle::MsgOcorrenciaReprocessado = QString::fromUtf8("REPROCESSADO NOSSO NÚMERO");

namespace enviarboletohandle {

// Keeps only the digit characters, so "12.345-6/A" gives "123456". Empty or digitless input gives
// an empty string, which callers treat as no number.
QString SoDigitos(const QString& texto)
{
    QString digitos;
    for (const QChar c : texto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

// The remainder of the modulus-11 sum, weights 2 up to the base from the right.
int Resto11(const QString& texto, int base)
{
    int resto = 0;
    freeboleto::Modulo11Resto(texto, base, &resto);
    return resto;
}

// A column absent from the dataset yields an empty string instead of a field, so optional columns
// of the title query read as blank.
QString Campo(TKxDataSet* dados, const char* nome)
{
    TKxField* campo = dados->FindField(QLatin1String(nome));
    return campo ? campo->AsString().trimmed() : QString();
}

} // namespace enviarboletohandle

// The image holder lives as long as the handle. Slips of every GeraBoletos run accumulate in it,
// and the index its Add returns is what later picks a slip for export.
TEnviarBoletoHandle::TEnviarBoletoHandle()
    : m_imagem(std::make_unique<TFreeBoletoImagem>())
{
}

TEnviarBoletoHandle::~TEnviarBoletoHandle() = default;

void TEnviarBoletoHandle::SelecionaTitulos(const QString& tipoData, qint64 contaCorrente, bool reprocessa,
                                           const QString& condicao, const QDate& dataInicial, const QDate& dataFinal)
{
    // Marks belong to the previous list, so they are dropped before the new query replaces, and
    // thereby destroys, the old one.
    m_marcados.clear();
    m_titulos =
        TEnviarBoletoDAO::SelecionaTitulos(tipoData, contaCorrente, dataInicial, dataFinal, condicao, reprocessa)
            .CriaQuery();
    m_titulos->Open();
}

void TEnviarBoletoHandle::MarcaTitulo(qint64 chave, bool marcado)
{
    // Removing first keeps each key at most once, so marking twice adds no duplicate and unmarking
    // removes the key wholly.
    m_marcados.removeAll(chave);
    if (marcado)
        m_marcados << chave;
}

bool TEnviarBoletoHandle::VerificaNossoNumero(bool comChave, const std::function<bool()>& pedeChave)
{
    // With no open list there is nothing to warn about, so the caller may proceed.
    if (!m_titulos || !m_titulos->Active())
        return true;
    bool existe = false;
    // Stops at the first row with a bank number, since one is enough to warn.
    for (m_titulos->First(); !m_titulos->Eof() && !existe; m_titulos->Next())
        existe = !enviarboletohandle::Campo(m_titulos.get(), "numBancario").isEmpty();
    // The cursor goes back to the first row so a bound grid starts at the top whatever the scan
    // reached.
    m_titulos->First();
    if (!existe)
        return true;
    Mensagem(QString::fromUtf8("ATENÇÃO, Existem titulos com Nosso Número já informado.\r\nSe prosseguir, novos "
                               "Números serão gerados.\r\nIsso pode causar problemas caso o Titulo já tenha sido "
                               "enviado para o Banco."));
    // Without comChave the warning alone lets the caller go on. With it, the answer is
    // pedeChave's, and an empty pedeChave counts as a refusal.
    return !comChave || (pedeChave && pedeChave());
}

QString TEnviarBoletoHandle::CondicaoTipoContrato(qint64 tipoContrato)
{
    // Appended to the selection's WHERE. It keeps titles with origin 215 whose origin document has
    // an item linked to a contract item of a contract of the given type. Only the integer is
    // concatenated into the text.
    return QStringLiteral(" AND cRec.fk_origemDoc = 215 AND EXISTS (SELECT 1 FROM ITEMPEDIDONOTA I "
                          "JOIN CONTRATOITEMNOTALINK L ON L.FK_ITEMNOTA = I.PK_ITEMPEDIDONOTA "
                          "JOIN CONTRATOITEM CI ON CI.PK_CONTRATOITEM = L.FK_CONTRATOITEM "
                          "JOIN CONTRATO C ON C.PK_CONTRATO = CI.FK_CONTRATO "
                          "WHERE I.FK_PEDIDONOTA = cRec.fk_origemDocId AND C.FK_CONTRATOTIPO = ")
           + QString::number(tipoContrato) + QLatin1Char(')');
}

QString TEnviarBoletoHandle::PastaTrabalho()
{
    // The folder is rebuilt from the configuration and the session company on every call, so a
    // change of either is seen by the next run.
    const QString pasta = TEnviarBoletoDAO::PastaBoletos(
        GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString(),
        RunTimeSession()->GetERPInfo()->IdEmpresa);
    // mkpath also succeeds when the folder already exists, so this throws only when it cannot be
    // created.
    if (!QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("-Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(pasta)));
    return pasta;
}

QList<const TFreeBoleto*> TEnviarBoletoHandle::Boletos() const
{
    QList<const TFreeBoleto*> boletos;
    // The pointers are copied in index order, while the slips stay owned by the image holder
    // rather than by the caller.
    for (int i = 0; i < m_imagem->Boletos().Count(); ++i)
        boletos << m_imagem->Boletos().Items(i);
    return boletos;
}

void TEnviarBoletoHandle::ApagaArquivos()
{
    // A file that is already gone just makes remove fail, which is ignored, and the list is
    // emptied either way.
    for (const QString& arquivo : std::as_const(m_arquivos))
        QFile::remove(arquivo);
    m_arquivos.clear();
}

void TEnviarBoletoHandle::GeraBoletos(const TParametros& parametros, QStringList& log)
{
    using enviarboletohandle::Campo;
    // Without an open list nothing is generated and the log is untouched.
    if (!m_titulos || !m_titulos->Active())
        return;
    const QString pasta = PastaTrabalho();
    // The fallback subject is cleared so each run reads the company name again when a mail needs
    // it.
    m_assuntoPadrao.clear();
    bool avisouSemEmail = false;
    // Any value but "0", including an empty one, names files by the digits of numDocto; "0" names
    // them by the title key. For example, numDocto "NF 123/1" gives "1231.pdf", and key 987 with
    // "0" gives "987.pdf".
    const bool manterNome =
        GetConfigGeral()->GetValue(QStringLiteral("MANTERANEXOBOLETO")).toString().trimmed() != QLatin1String("0");
    for (m_titulos->First(); !m_titulos->Eof(); m_titulos->Next()) {
        TTitulo titulo;
        titulo.Chave = m_titulos->FieldByName(QStringLiteral("pk_cRec"))->AsLargeInt();
        // Rows are visited in list order, not marking order, and unmarked rows are skipped without
        // any write.
        if (!m_marcados.contains(titulo.Chave))
            continue;
        titulo.Cliente = m_titulos->FieldByName(QStringLiteral("Fk_CliFor"))->AsLargeInt();
        titulo.NumDocto = Campo(m_titulos.get(), "numDocto");
        titulo.NumBancario = Campo(m_titulos.get(), "numBancario");
        titulo.ContaCorrente = m_titulos->FieldByName(QStringLiteral("fk_contaCorrente"))->AsLargeInt();
        // The bank code is padded to three characters, because NumeraTitulo and ComDigito compare
        // against three-character codes.
        titulo.Banco = freeboleto::Zeros(Campo(m_titulos.get(), "numeroBanco"), 3);
        titulo.Carteira = Campo(m_titulos.get(), "carteira");
        titulo.Situacao = m_titulos->FieldByName(QStringLiteral("Fk_situacao"))->AsInteger();
        // EKxAbort is rethrown unchanged so a user abort is not reported as a generation error.
        // Any other EKxError ends the run with the prefixed message, and titles already done keep
        // their numbers and files.
        try {
            // Number, occurrence and sequence commit before any file exists.
            const TNumero numero = NumeraTitulo(titulo, parametros.Regra, parametros.Perfil, log);
            // Under the bank-number rule an empty number means NumeraTitulo already logged and
            // committed the skip, so no slip or file is made.
            if (numero.Boleto.isEmpty() && parametros.Regra == RegraNumeroBancario)
                continue;
            auto boleto = std::make_unique<TFreeBoleto>();
            PreencheBoleto(*boleto, parametros, numero);
            // The slip's data is generated before it is added and exported, since both exports
            // work from the added slip.
            boleto->GerarDados();
            // Ownership passes to the image holder's list, and the returned index is used for the
            // export below.
            const int indice = m_imagem->Boletos().Add(boleto.release());
            const QString nome = manterNome ? enviarboletohandle::SoDigitos(titulo.NumDocto)
                                            : QString::number(titulo.Chave);
            QString arquivo;
            if (TipoModelo == ModeloNovo) {
                arquivo = QDir(pasta).filePath(nome + QStringLiteral(".pdf"));
                TImpressaoBoleto::ExportaBoletoPdf(*m_imagem->Boletos().Items(indice), arquivo);
            } else {
                arquivo = QDir(pasta).filePath(nome + QStringLiteral(".jpg"));
                m_imagem->SalvarImagem(arquivo, indice);
            }
            // The path is recorded before mailing, so ApagaArquivos can still remove the file if
            // the mail throws.
            m_arquivos << arquivo;
            if (EnviarPorEmail) {
                EnviaEmail(arquivo, log);
            } else if (!avisouSemEmail) {
                log << QString::fromUtf8(
                    "Não houve envio de boleto(s) por e-mail. Esta opção foi desativada pelo usuário !");
                avisouSemEmail = true;
            }
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& erro) {
            throw EKxError(QStringLiteral("Erro ao tentar gerar boleto. -") + erro.Message());
        }
    }
}

void TEnviarBoletoHandle::EnviaEmail(const QString& arquivo, QStringList& log)
{
    using enviarboletohandle::Campo;
    // Reads the current row of m_titulos, which is the title GeraBoletos has just drawn.
    TKxDataSet* t = m_titulos.get();
    const qint64 cliente = t->FieldByName(QStringLiteral("Fk_CliFor"))->AsLargeInt();
    const QString documento = QStringLiteral("Título ") + Campo(t, "numDocto");
    // Takes the first column of the first row, so a client with no row gives an empty address.
    const QString emailCliente =
        kxsql::Text(kxsql::Select(GetDefaultConnection(),
                                  QStringLiteral("SELECT EMAIL FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIENTE"),
                                  {{QStringLiteral("CLIENTE"), cliente}})
                        .value(0)
                        .value(0))
            .trimmed();
    QString destinatario;
    // A department contact, when one is configured and found, takes precedence over the client's
    // own address.
    if (DepartamentoEmail != 0)
        destinatario = TCliForDAO::GetEmailContatoDepto(cliente, DepartamentoEmail).trimmed();
    if (destinatario.isEmpty())
        destinatario = emailCliente;
    // The reason logged depends on the client's own address. A blank client e-mail is reported as
    // such, and otherwise the missing billing address is given.
    if (destinatario.isEmpty() || Campo(t, "endereco").isEmpty()) {
        log << documento
                   + (emailCliente.isEmpty()
                          ? QString::fromUtf8(" - Boleto não enviado - Motivo: cliente com e-mail em branco")
                          : QString::fromUtf8(
                              " - Boleto não enviado - Motivo: cliente sem endereço de cobrança ou padrão"));
        return;
    }
    // The sender is looked up only once a mail is due, so runs that skip every title never need
    // one. Its absence throws and stops the run.
    const std::shared_ptr<TEnvioBoletoEmail> envio = TEnvioBoletoEmail::Instalado();
    if (!envio)
        throw EKxError(QString::fromUtf8("-O envio de e-mail não está disponível."));
    const QString conta = Campo(t, "numeroConta");
    TMensagemBoleto mensagem;
    mensagem.Destinatario = destinatario;
    mensagem.Assunto = TEnviarBoletoDAO::AssuntoMail(conta).trimmed();
    // The account's subject wins. Otherwise "Boleto - " plus the company name is built once per
    // run and reused.
    if (mensagem.Assunto.isEmpty()) {
        if (m_assuntoPadrao.isEmpty())
            m_assuntoPadrao = QStringLiteral("Boleto - ") + RunTimeSession()->GetERPInfo()->NomeEmpresa.trimmed();
        mensagem.Assunto = m_assuntoPadrao;
    }
    mensagem.CorpoHtml = TEnviarBoletoDAO::CorpoMail(conta);
    mensagem.Anexos << arquivo;
    const TNotaEmail nota = NotaEmail(t->FieldByName(QStringLiteral("pk_cRec"))->AsLargeInt(),
                                      t->FieldByName(QStringLiteral("dtEmissao"))->AsDateTime().date(), PastaTrabalho());
    if (!nota.Texto.isEmpty())
        mensagem.CorpoHtml += QStringLiteral("<p>") + nota.Texto.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
                              + QStringLiteral("</p>");
    if (!nota.Rps.isEmpty()) {
        mensagem.Anexos << nota.Rps;
        // Attaching the note's document replaces whichever subject was chosen above.
        mensagem.Assunto = QStringLiteral("Boleto e Documento - ") + RunTimeSession()->GetERPInfo()->NomeEmpresa.trimmed();
    }
    mensagem.CopiaUsuario = ReceberCopia;
    envio->Envia(mensagem);
    log << documento + QStringLiteral(" - Boleto enviado");
}

// Empty by default. NotaEmail tests it before exporting, so while unset no document is attached.
std::function<void(const QString&, qint64, const QString&)> TEnviarBoletoHandle::ExportaRps;

QString TEnviarBoletoHandle::LinkNFSe(const QString& modelo, const QString& ccm, const QString& numero,
                                      const QString& codigo)
{
    // toPercentEncoding also encodes '@', so a replaced value can never introduce a placeholder
    // that a later replace would touch.
    const auto codifica = [](const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor.trimmed())); };
    QString link = modelo.trimmed();
    link.replace(QStringLiteral("@CCM"), codifica(ccm));
    link.replace(QStringLiteral("@NF"), codifica(numero));
    link.replace(QStringLiteral("@COD"), codifica(codigo));
    // For example, the template "ccm=@CCM&cod=@COD" with ccm "123" and code "AB CD" becomes
    // "ccm=123&cod=AB%20CD".
    return link;
}

TEnviarBoletoHandle::TNotaEmail TEnviarBoletoHandle::NotaEmail(qint64 titulo, const QDate& emissao, const QString& pasta)
{
    TNotaEmail resultado;
    const std::unique_ptr<TKxDataSet> nota = TCRecDAO::NotaDoTitulo(titulo);
    // A title with no note yields empty text and no document, so the mail gets no addition.
    if (nota->Eof())
        return resultado;
    const auto campo = [&nota](const char* nome) { return nota->FieldByName(QString::fromLatin1(nome))->AsString().trimmed(); };
    // The columns are 0 name, 1 CNPJ, 2 CCM, 3 the company's link template, 4 send-link flag, 5
    // send-document flag and 6 report layout. The LEFT JOIN makes missing preferences read as
    // blank, which means no link and no document.
    const auto empresa = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT E.NOMEEMPRESA, E.CNPJ, E.CCM, E.LINKNFSEPREF, P.ENVIARLINKCOMBOLETO, "
                       "P.ENVIARRPSCOMBOLETO, P.LAYOUTRPS FROM ALLEMPRESAS E "
                       "LEFT JOIN FATPREFERENCIA P ON (P.PK_PREFERENCIA = E.FK_PREFERENCIA) "
                       "WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    const auto valor = [&empresa](int coluna) { return kxsql::Text(empresa.value(0).value(coluna)).trimmed(); };
    const QString numero = campo("NUMERO");
    const QString numeroNfe = campo("NUMERONFE");
    const QString codigo = campo("CODVERIFICACAO");
    const QString fim = QStringLiteral("\r\n");
    QString texto = QStringLiteral("Esta mensagem refere-se ao documento No. ") + numero + fim
                    + QStringLiteral("emitido pela Empresa: ") + fim + fim
                    + QString::fromUtf8("    Razão Social: ") + valor(0) + fim + QStringLiteral("    CNPJ: ") + valor(1) + fim
                    + QStringLiteral("    Emitido em: ") + emissao.toString(QStringLiteral("dd/MM/yyyy")) + fim;
    // The NFS-e block appears only when the note has a verification code. Its link line is written
    // even when no link could be built.
    if (!codigo.isEmpty()) {
        texto += QString::fromUtf8("    Número NFSe: ") + numeroNfe + fim + fim;
        QString link;
        // The template is taken first from LinkNFEletronica in the configuration, then from the
        // company's own template, then from the São Paulo service address with a fixed path.
        if (valor(4) == QLatin1String("1") && !numeroNfe.isEmpty()) {
            QString modelo = GetConfigGeral()->GetValue(QStringLiteral("LinkNFEletronica")).toString().trimmed();
            if (modelo.isEmpty())
                modelo = valor(3);
            const QString saoPaulo = TConsultaWsSettings::EnderecoNFSeSaoPaulo();
            if (modelo.isEmpty() && !saoPaulo.isEmpty())
                modelo = saoPaulo + QStringLiteral("/contribuinte/notaprint.aspx?ccm=@CCM&nf=@NF&cod=@COD");
            if (!modelo.isEmpty())
                link = LinkNFSe(modelo, valor(2), numeroNfe, codigo);
        }
        texto += QString::fromUtf8("Para visualizá-la acesse o link a seguir: ") + fim + link + fim + fim;
    }
    texto += QStringLiteral("Cordialmente,\r\nDepartamento Financeiro");
    resultado.Texto = texto;
    if (valor(5) == QLatin1String("1") && ExportaRps) {
        QString nome;
        // Only letters, digits, '-' and '_' of the note number are kept in the file name, so "12/A
        // 3" gives "Doc_12A3.pdf".
        for (const QChar c : numero)
            if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                nome += c;
        resultado.Rps = QDir(pasta).filePath(QStringLiteral("Doc_") + nome + QStringLiteral(".pdf"));
        ExportaRps(valor(6), nota->FieldByName(QStringLiteral("PK_PEDIDONOTA"))->AsLargeInt(), resultado.Rps);
    }
    return resultado;
}

void TEnviarBoletoHandle::PreencheBoleto(TFreeBoleto& boleto, const TParametros& parametros, const TNumero& numero)
{
    using enviarboletohandle::Campo;
    TKxDataSet* t = m_titulos.get();
    // Columns 0 to 7 are the name, CNPJ, street, number, district, CEP, city and state. They build
    // the issuer text "name - CNPJ" followed by the address on a second line.
    const auto empresa = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT E.NOMEEMPRESA, E.CNPJ, E.ENDERECO, E.NUMERO, E.BAIRRO, E.CEP, M.MUNICIPIO, E.FK_UF "
                       "FROM ALLEMPRESAS E LEFT JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = E.FK_MUNICIPIO) "
                       "WHERE E.PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    const auto valor = [&empresa](int coluna) { return kxsql::Text(empresa.value(0).value(coluna)).trimmed(); };
    const QString banco = freeboleto::Zeros(Campo(t, "numeroBanco"), 3);

    QString codigoCedente = Campo(t, "CodigoCedente");
    // Every character that is not a letter or digit is removed, so "1234-5/6" becomes "123456".
    codigoCedente.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z]")));
    boleto.Cedente.CodigoCedente = codigoCedente;
    // Most banks take the agency number with its digit appended. "237" below replaces this with
    // the bare number and keeps the digit apart.
    boleto.Cedente.Agencia = Campo(t, "numeroAgencia") + Campo(t, "digitoAgencia");
    boleto.Cedente.CodigoBanco = banco;
    boleto.Moeda = QStringLiteral("9");
    boleto.Cedente.Nome = valor(0) + QStringLiteral(" - ") + FormataCnpjCpf(valor(1)) + QStringLiteral("\r\n")
                          + valor(2) + QLatin1Char(' ') + valor(3) + QLatin1Char(' ') + valor(4) + QLatin1Char(' ') + valor(5)
                          + QLatin1Char(' ') + valor(6) + QLatin1Char(' ') + valor(7);
    // A non-blank issuer from the parameters replaces the company text entirely and brings its Cip
    // along.
    if (!parametros.Cedente.trimmed().isEmpty()) {
        boleto.Cedente.Nome = parametros.Cedente;
        boleto.Cip = parametros.Cip;
    }
    boleto.DataDocumento = t->FieldByName(QStringLiteral("dtEmissao"))->AsDateTime().date();
    boleto.Documento = Campo(t, "numDocto");
    boleto.Vencimento = t->FieldByName(QStringLiteral("dtVencimento"))->AsDateTime().date();
    boleto.Valor = t->FieldByName(QStringLiteral("valorParcela"))->AsBCD();
    boleto.Carteira = Campo(t, "carteira");
    boleto.Desconto = t->FieldByName(QStringLiteral("VALORDESCONTO"))->AsBCD();
    boleto.NossoNumero = numero.Boleto;

    boleto.Cedente.ContaCorrente = Campo(t, "numeroConta");
    boleto.Cedente.DigitoContaCorrente = Campo(t, "digitoConta").left(1);
    // A one-character carteira gets a leading zero for these two banks, so "9" becomes "09".
    if ((banco == QLatin1String("237") || banco == QLatin1String("422")) && boleto.Carteira.size() == 1)
        boleto.Carteira.prepend(QLatin1Char('0'));
    if (banco == QLatin1String("237")) {
        boleto.Cedente.Agencia = Campo(t, "numeroAgencia");
        boleto.Cedente.Banco237.DigitoAg = Campo(t, "digitoAgencia");
    }
    if (banco == QLatin1String("399")) {
        // For "399" the title's carteira is overridden by "CSB".
        boleto.Carteira = QStringLiteral("CSB");
        boleto.Cedente.Banco399.DigitoCC = Campo(t, "digitoConta");
        boleto.Cedente.Banco399.Convenio = Campo(t, "convenio");
    }
    if (banco == QLatin1String("001"))
        boleto.Cedente.Banco001.Convenio = Campo(t, "convenio");

    boleto.LocalPagamento = parametros.LocalPagamento.trimmed().isEmpty() ? Campo(t, "localdepagamento")
                                                                           : parametros.LocalPagamento;
    boleto.DataProcessamento = parametros.DataProcessamento;
    const QString vencimento = boleto.Vencimento.toString(QStringLiteral("dd/MM/yyyy"));
    // Each line is a copy, so the parameters keep their "%vencimento%" marker for the next title
    // while this slip gets its own due date as dd/MM/yyyy.
    for (QString linha : parametros.Instrucoes)
        boleto.Instrucoes << linha.replace(QStringLiteral("%vencimento%"), vencimento);
    if (PercentualMora != 0)
        boleto.Instrucoes << LinhaMora(boleto.Valor, PercentualMora);
    boleto.Mensagens = parametros.Mensagens;
    boleto.EspecieDoc = QStringLiteral("DM");
    // Aceite is "A" only for situation 5 and blank for every other situation.
    boleto.Aceite = t->FieldByName(QStringLiteral("Fk_situacao"))->AsInteger() == 5 ? QStringLiteral("A") : QString();

    boleto.Sacado.Nome = Campo(t, "nome");
    boleto.Sacado.Endereco = Campo(t, "endereco") + QLatin1Char(' ') + Campo(t, "numero") + QLatin1Char(' ')
                             + Campo(t, "complemento") + QLatin1Char(' ');
    boleto.Sacado.Bairro = Campo(t, "bairro");
    boleto.Sacado.Cep = Campo(t, "cep");
    boleto.Sacado.Estado = Campo(t, "fk_UF");
    boleto.Sacado.Cidade = Campo(t, "municipio");
    boleto.Sacado.CNPJ_CPF = FormataCnpjCpf(Campo(t, "cpf"));
    // Eleven digits mark a person. Any other count, including none, is treated as a company.
    boleto.Sacado.Pessoa = enviarboletohandle::SoDigitos(Campo(t, "cpf")).size() == 11 ? TPessoa::pFisica
                                                                                     : TPessoa::pJuridica;
}

TEnviarBoletoHandle::TNumero TEnviarBoletoHandle::ComDigito(const QString& banco, const QString& carteira,
                                                            const QString& numero, bool forcarDigito)
{
    using namespace enviarboletohandle;
    using freeboleto::Zeros;
    const QString codigo = banco.trimmed();
    // With the forced digit for "033"/"004", a remainder of 0 or 1 gives digit 0, and otherwise
    // the digit is 11 minus the remainder. For example, a remainder of 4 turns "123" into "1237"
    // for both slip and title.
    if ((codigo == QLatin1String("033") || codigo == QLatin1String("004")) && forcarDigito) {
        const int resto = Resto11(numero, 9);
        const QString digito = resto <= 1 ? QStringLiteral("0") : QString::number(11 - resto);
        return {numero + digito, numero + digito};
    }
    // For "237", carteira (2 wide) plus number (11 wide) is weighted up to 7. A remainder of 1
    // gives "P", 0 gives "0", and otherwise 11 minus the remainder. For "45" with digit 6, the
    // slip gets "456" padded to 12 by Zeros, and the title gets "456".
    if (codigo == QLatin1String("237") && forcarDigito) {
        const int resto = Resto11(Zeros(carteira.trimmed(), 2) + Zeros(numero, 11), 7);
        const QString digito =
            resto == 1 ? QStringLiteral("P") : (resto == 0 ? QStringLiteral("0") : QString::number(11 - resto));
        const QString boleto = Zeros(numero + digito, 12);
        return {boleto, RemoveZerosEsquerda(boleto)};
    }
    // "104" gets a digit whether or not the profile forces one. It uses carteira (2 wide) plus
    // number (15 wide) at base 9, and a result of 10 or 11 becomes "0".
    if (codigo == QLatin1String("104")) {
        const int calculo = 11 - Resto11(Zeros(carteira.trimmed(), 2) + Zeros(numero, 15), 9);
        const QString digito = calculo >= 10 ? QStringLiteral("0") : QString::number(calculo);
        return {numero + digito, numero + digito};
    }
    // Banks without a rule here, and "033"/"004"/"237" without the forced digit, keep the number
    // as given.
    return {numero, numero};
}

bool TEnviarBoletoHandle::NossoNumeroLivre(qint64 contaCorrente, const QString& numero)
{
    // FIRST 1 stops at the first match, and the number is compared as text exactly as titles store
    // it.
    return kxsql::Select(GetDefaultConnection(),
                         QStringLiteral("SELECT FIRST 1 1 FROM FINCREC WHERE FK_CONTACORRENTE = :CONTA "
                                        "AND NUMBANCARIO = :NUMERO"),
                         {{QStringLiteral("CONTA"), contaCorrente}, {QStringLiteral("NUMERO"), numero}})
        .isEmpty();
}

QString TEnviarBoletoHandle::FormataCnpjCpf(const QString& documento)
{
    // For example, "12345678901" gives "123.456.789-01". Mask positions beyond the digits become
    // spaces, and digits beyond the mask are dropped.
    const QString digitos = enviarboletohandle::SoDigitos(documento);
    const QString mascara =
        digitos.size() == 11 ? QStringLiteral("###.###.###-##") : QStringLiteral("##.###.###/####-##");
    QString texto;
    int posicao = 0;
    for (const QChar c : mascara) {
        if (c != QLatin1Char('#')) {
            texto += c;
            continue;
        }
        texto += posicao < digitos.size() ? digitos.at(posicao) : QLatin1Char(' ');
        ++posicao;
    }
    return texto;
}

QString TEnviarBoletoHandle::RemoveZerosEsquerda(const QString& texto)
{
    int inicio = 0;
    // "000120" gives "120", and a string of only zeros gives an empty string.
    while (inicio < texto.size() && texto.at(inicio) == QLatin1Char('0'))
        ++inicio;
    return texto.mid(inicio);
}

QString TEnviarBoletoHandle::LinhaMora(const TKxDecimal& valor, double percentualMora)
{
    // 3000 is 100 (percent) times 30 (days). For example, 1500.00 at 2 gives 3000 / 3000 = 1.00,
    // shown as "1,00".
    const TKxDecimal mora =
        (valor * TKxDecimal::FromDouble(percentualMora, 6)).Dividido(TKxDecimal::FromInt(3000), 2);
    return QString::fromUtf8("Após o vencimento mora diária de: ")
           + mora.ToString().replace(QLatin1Char('.'), QLatin1Char(','));
}

QVector<TEnviarBoletoHandle::TNumero> TEnviarBoletoHandle::NumeraTitulos(const QVector<TTitulo>& titulos, int regra,
                                                                          int perfil, QStringList& log)
{
    QVector<TNumero> numeros;
    // Results follow the input order one for one. A skipped title contributes an empty TNumero, so
    // indices still line up.
    for (const TTitulo& titulo : titulos) {
        try {
            numeros << NumeraTitulo(titulo, regra, perfil, log);
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& erro) {
            throw EKxError(QStringLiteral("Erro ao tentar gerar boleto. -") + erro.Message());
        }
    }
    return numeros;
}

TEnviarBoletoHandle::TNumero TEnviarBoletoHandle::NumeraTitulo(const TTitulo& titulo, int regra, int perfil,
                                                               QStringList& log)
{
    TKxConnection* conexao = GetDefaultConnection();
    // The occurrence, the profile sequence and the bank number are all written under this
    // transaction and become visible together at Commit.
    TKxTransacao transacao(conexao);
    auto crec = TEntidadeCustom::Create<TfinCRec>();
    // The occurrence is recorded only when the title is being renumbered.
    if (!titulo.NumBancario.trimmed().isEmpty())
        crec->GravaOcorrenciaTitulo(titulo.Chave, titulo.Situacao, MsgOcorrenciaReprocessado);

    TNumero numero;
    // CNAB numbers override every rule. Setting regra to -1 makes the switch keep them and keeps
    // the bank-number skip below from applying.
    if (!NossoNumerosCnab.isEmpty()) {
        const QString cnab = NossoNumerosCnab.value(titulo.Chave).trimmed();
        numero.Boleto = freeboleto::Zeros(cnab, titulo.Banco.trimmed() == QLatin1String("341") ? 8 : 11);
        numero.Titulo = numero.Boleto;
        regra = -1;
    }
    switch (regra) {
    case -1:
        break;
    case RegraNumeroTitulo:
        numero.Boleto = enviarboletohandle::SoDigitos(titulo.NumDocto);
        numero.Titulo = numero.Boleto;
        break;
    case RegraNumeroBancario:
        numero.Boleto = titulo.NumBancario;
        numero.Titulo = titulo.NumBancario;
        break;
    case RegraSequencialPerfil: {
        TPerfilCnabServico& servico = TPerfilCnabServico::Instancia();
        const std::optional<TPerfilCnabServico::TDados> dados = servico.Dados(conexao, perfil);
        if (!dados)
            throw EKxError(QStringLiteral("-O perfil de recebimento eletrônico %1 não existe.").arg(perfil));
        // The sequence row stays locked until this title commits.
        qint64 sequencia = servico.ProximoNossoNumero(conexao, perfil);
        // When the profile validates numbers, further numbers are drawn until one is unused in the
        // title's account. Each draw advances the sequence, so skipped numbers are consumed.
        while (dados->ValidarNnFinCRec && !NossoNumeroLivre(titulo.ContaCorrente, QString::number(sequencia)))
            sequencia = servico.ProximoNossoNumero(conexao, perfil);
        QString texto = QString::number(sequencia);
        // The client key is prepended before the check digit, so client 57 with sequence 102 gives
        // "57102".
        if (dados->ConcatFk_CliFor)
            texto = QString::number(titulo.Cliente) + texto;
        numero = ComDigito(titulo.Banco, titulo.Carteira, texto, dados->ForcarDigitoSantander);
        break;
    }
    default:
        throw EKxError(QStringLiteral("-Regra de nosso número inválida: %1.").arg(regra));
    }

    // Only under the bank-number rule does an empty number skip the title. The occurrence already
    // written is still committed, and the empty result tells GeraBoletos to skip it.
    if (numero.Boleto.trimmed().isEmpty() && regra == RegraNumeroBancario) {
        log << QStringLiteral("Título ") + titulo.NumDocto.trimmed() +
                   QString::fromUtf8(" - Boleto não enviado - Motivo: Número bancário não existente");
        transacao.Commit();
        return {};
    }
    // For "237" the title stores the number without leading zeros, whichever rule produced it.
    if (titulo.Banco.trimmed() == QLatin1String("237"))
        numero.Titulo = RemoveZerosEsquerda(numero.Boleto);
    crec->AtribuiNumeroBancario(titulo.Chave, numero.Titulo);
    transacao.Commit();
    return numero;
}

/*
 * Imports one NF-e XML file at a time into payables or receivables. ImportaArquivo reads the file
 * into m_xml and checks that the session company's CNPJ is the sender or the receiver. It then
 * finds or registers the counterpart and passes each dup of the cobr group to GeraTituloPagar or
 * GeraTituloReceber. Those two check for an existing title and call GeraTitulo, which runs the
 * save in a transaction and keeps the import and failure counts. The company keys are fixed in the
 * constructor, and the parsed file stays in m_xml until the next ImportaArquivo replaces it.
 */
#include "gerafinxmlhandle.h"

#include "contaspagarhandle.h"
#include "contasreceberhandle.h"
#include "importaxmlnotaentradadao.h"

#include "cliforcontato.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "empresa.h"
#include "fincpag.h"
#include "fincpagrateio.h"
#include "fincrec.h"
#include "fincrecrateio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QDateTime>

#include <exception>

namespace gerafinxml {

// The description written on every title made here.
const QString kDescricao = QStringLiteral("GERADO VIA XML");
// The document type and origin put on every title made here.
constexpr int kTipoDoc = 100;
constexpr int kOrigemDoc = 1000;

QString Digitos(const QString& texto)
{
    // Keeps only ASCII digits, so masks fall away: "12.345.678/0001-90" gives "12345678000190".
    // Non-ASCII digits are dropped too.
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
    return digitos;
}

QString T(const TNoXml* no, const char* caminho)
{
    // A missing node gives an empty string, so optional groups need no check at the call site.
    return no ? no->Valor(QString::fromLatin1(caminho)).trimmed() : QString();
}

QString Mensagem(const std::exception_ptr& erro)
{
    // Rethrows the captured exception to pick its message by type. Exceptions of any other type
    // give an empty text.
    try {
        std::rethrow_exception(erro);
    } catch (const EKxError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QString();
}

bool Existe(const char* tabela, const char* chave, int empresa, qint64 cliFor, const QString& numero)
{
    // FIRST 1 only tests whether a row exists. The selected key column is never read.
    return !kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE FK_EMPRESAS = :E AND FK_CLIFOR = :C "
                                         "AND NUMDOCTO = :N")
                              .arg(QLatin1String(chave), QLatin1String(tabela)),
                          {{QStringLiteral("E"), empresa}, {QStringLiteral("C"), cliFor}, {QStringLiteral("N"), numero}})
                .isEmpty();
}

// The title just made, with its one apportionment row when an
// appropriation is given, saved and committed in the caller's transaction.
template <class TTitulo>
void Grava(TTitulo& titulo, int apropriacao, const QString& contas)
{
    // The title may still be in insert or edit. Posting it first makes VALORPARCELA readable for
    // the apportionment row.
    TKxDataSet* ds = titulo.DataSet();
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Post();
    if (apropriacao > 0) {
        auto* rateio = titulo.Rateio();
        rateio->Insert();
        TKxDataSet* r = rateio->GetValidQry();
        r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropriacao);
        // The apportionment takes the whole installment value, so one row covers the full title.
        r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD());
        // Failures throw with the leading '-' the other refusals use, and GeraTitulo catches them.
        if (!rateio->Save())
            throw EKxError(QStringLiteral("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    }
    ds->Edit();
    if (!titulo.Save())
        throw EKxError(QStringLiteral("-Erro na geração de lançamentos em ") + contas + QStringLiteral(": ") +
                       titulo.ErrorText());
    // The title commits itself here. The outer transaction from GeraTitulo is committed after
    // grava returns.
    titulo.Commit();
}

} // namespace gerafinxml

namespace gfx = gerafinxml;

TGeraFinXmlHandle::TGeraFinXmlHandle(TLog log, int apropriacao)
    : m_log(std::move(log))
    , m_apropriacao(apropriacao)
{
    // The session company is read only once, so a later change of session company does not reach
    // this handle.
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    m_empresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const int cpag = empresa->GetFieldAsInteger(TEmpresa::fk_empDestCpag);
    const int crec = empresa->GetFieldAsInteger(TEmpresa::fk_empDestCRec);
    // A destination of 0 or less means the company keeps its own titles. For example,
    // fk_empDestCpag 0 with company 3 gives 3.
    m_empresaCPag = cpag > 0 ? cpag : m_empresa;
    m_empresaCRec = crec > 0 ? crec : m_empresa;
}

void TGeraFinXmlHandle::LogInfo(const QString& linha) const
{
    if (m_log)
        m_log(linha, Info);
    // processEvents lets pending events, such as repaints of the log, run between lines of a long
    // import.
    QCoreApplication::processEvents();
}

void TGeraFinXmlHandle::LogErro(const QString& linha) const
{
    if (m_log)
        m_log(linha, Erro);
    QCoreApplication::processEvents();
}

void TGeraFinXmlHandle::LogSeparador() const
{
    if (m_log)
        m_log(QString(76, QLatin1Char('-')), Separador);
    QCoreApplication::processEvents();
}

void TGeraFinXmlHandle::ImportaArquivo(const QString& caminho, int tipo)
{
    LogInfo(QStringLiteral("Iniciando importação dos arquivos..."));
    m_arquivo = caminho;
    try {
        // A file that cannot be read counts as one failure. Its message loses its first character
        // before it is logged.
        m_xml = TNFeXml::LeArquivo(caminho);
    } catch (...) {
        LogErro(gfx::Mensagem(std::current_exception()).remove(0, 1) + QStringLiteral(" Arquivo:") + caminho);
        ++m_falhas;
        return;
    }
    // A file of another company is refused before anything is registered.
    if (!PertenceEmpresa()) {
        LogSeparador();
        LogErro(QStringLiteral("XML não pertence a empresa Selecionada."));
        LogSeparador();
        ++m_falhas;
        return;
    }
    qint64 cliFor = 0;
    try {
        // Registering the counterpart writes to the database, so a failure there stops this file
        // before any title is made.
        cliFor = GetCliFor(tipo);
    } catch (...) {
        LogErro(QStringLiteral("Erro ao cadastrar o Cliente/Fornecedor do Arquivo:") + caminho + QStringLiteral(" - ") +
                gfx::Mensagem(std::current_exception()));
        ++m_falhas;
        return;
    }
    // dEmi is tried first, and dhEmi only when dEmi gives no valid date.
    QString dataEmissao = m_xml.Valor(QStringLiteral("ide/dEmi"));
    QDate emissao = TNFeXml::Data(dataEmissao);
    if (!emissao.isValid())
        emissao = TNFeXml::Data(m_xml.Valor(QStringLiteral("ide/dhEmi")));

    // A file without a cobr group makes no titles but still ends with the completion line.
    if (const TNoXml* cobr = m_xml.InfNFe().Filho(QStringLiteral("cobr")))
        for (const TNoXml* dup : cobr->Todos(QStringLiteral("dup"))) {
            const TKxDecimal valor = TNFeXml::Decimal(gfx::T(dup, "vDup"));
            // Duplicates of zero or negative value are skipped with no log line and no count.
            if (valor <= TKxDecimal())
                continue;
            LogSeparador();
            const QString numero = gfx::T(dup, "nDup");
            const QDate vencimento = TNFeXml::Data(gfx::T(dup, "dVenc"));
            // Receber makes receivables, and any other kind makes payables.
            if (tipo == Receber)
                GeraTituloReceber(cliFor, numero, caminho, valor, vencimento, emissao);
            else
                GeraTituloPagar(cliFor, numero, caminho, valor, vencimento, emissao);
        }
    LogSeparador();
    LogInfo(QStringLiteral("Processo concluido."));
}

bool TGeraFinXmlHandle::PertenceEmpresa() const
{
    const QString empresa =
        gfx::Digitos(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ));
    // An empty company CNPJ would equal an empty document in the file, so it is refused outright.
    if (empresa.isEmpty())
        return false;
    // The file matches if the company is either the receiver (dest) or the sender (emit).
    return gfx::Digitos(m_xml.CnpjCpf(QStringLiteral("dest"))) == empresa ||
           gfx::Digitos(m_xml.CnpjCpf(QStringLiteral("emit"))) == empresa;
}

qint64 TGeraFinXmlHandle::GetCliFor(int tipo)
{
    // For receivables the counterpart is the receiver (dest). For payables it is the sender
    // (emit).
    const QString grupo = tipo == Receber ? QStringLiteral("dest") : QStringLiteral("emit");
    const qint64 chave = TImportaXMLNotaEntradaDao::GetCliForPorCPF(gfx::Digitos(m_xml.CnpjCpf(grupo)));
    // A party that is found is reused. Only a key of 0 or less leads to registering a new one.
    if (chave > 0)
        return chave;
    return CadastraCliFor(grupo, tipo == Receber ? QStringLiteral("enderDest") : QStringLiteral("enderEmit"));
}

qint64 TGeraFinXmlHandle::CadastraCliFor(const QString& nomeGrupo, const QString& grupoEndereco)
{
    const TNoXml* grupo = m_xml.InfNFe().Filho(nomeGrupo);
    const TNoXml* endereco = grupo ? grupo->Filho(grupoEndereco) : nullptr;
    const QString documento = gfx::Digitos(m_xml.CnpjCpf(nomeGrupo));
    // The name is upper-cased, and its first 40 characters become the short name below.
    const QString nome = gfx::T(grupo, "xNome").toUpper();
    TKxTransacao transacao;
    TCliForGeneric parte;
    // Loading key -1 gives an empty set to append the new party to.
    parte.LoadByPk(-1);
    parte.Append();
    // Every party registered here is type J and both client and supplier, whichever side of the
    // note it came from.
    parte.SetFieldAsString(TCliForGeneric::tipoPessoa, QStringLiteral("J"));
    parte.SetFieldAsDateTime(TCliForGeneric::datacadastro, GetDefaultConnection()->DATETIME());
    parte.SetFieldAsBoolean(TCliForGeneric::cliente, true);
    parte.SetFieldAsBoolean(TCliForGeneric::fornecedor, true);
    parte.SetFieldAsBoolean(TCliForGeneric::vendedor, false);
    parte.SetFieldAsString(TCliForGeneric::situacao, QStringLiteral("A"));
    parte.SetFieldAsString(TCliForGeneric::desdobramentoSubsTrib, QStringLiteral("1"));
    parte.SetFieldAsBoolean(TCliForGeneric::OptanteSimples, false);
    parte.SetFieldAsString(TCliForGeneric::CPF, documento);
    parte.SetFieldAsString(TCliForGeneric::nome, nome);
    parte.SetFieldAsString(TCliForGeneric::nomeresumido, nome.left(40));
    // The state registration goes both into RG and into the address's ie field.
    parte.SetFieldAsString(TCliForGeneric::RG, gfx::T(grupo, "IE"));
    parte.Post();
    TCliForEndereco* enderecos = parte.GetEnderecos();
    enderecos->Append();
    // The one address is flagged as every address kind.
    for (int coluna : {int(TCliForEndereco::EndDefault), int(TCliForEndereco::Comercial), int(TCliForEndereco::Entrega),
                       int(TCliForEndereco::Faturamento), int(TCliForEndereco::Cobranca)})
        enderecos->SetFieldAsBoolean(coluna, true);
    enderecos->SetFieldAsString(TCliForEndereco::ie, gfx::T(grupo, "IE"));
    enderecos->SetFieldAsString(TCliForEndereco::cnpj_cpf, documento);
    enderecos->SetFieldAsString(TCliForEndereco::Endereco, gfx::T(endereco, "xLgr"));
    enderecos->SetFieldAsString(TCliForEndereco::Numero, gfx::T(endereco, "nro"));
    enderecos->SetFieldAsString(TCliForEndereco::Complemento, gfx::T(endereco, "xCpl"));
    enderecos->SetFieldAsString(TCliForEndereco::Bairro, gfx::T(endereco, "xBairro"));
    const qint64 municipio = TImportaXMLNotaEntradaDao::MunicipioPorIbge(gfx::T(endereco, "cMun"));
    // A municipality code with no match falls back to key 1.
    enderecos->SetFieldAsInteger(TCliForEndereco::fk_municipio, municipio > 0 ? int(municipio) : 1);
    enderecos->SetFieldAsString(TCliForEndereco::fk_uf, gfx::T(endereco, "UF"));
    enderecos->SetFieldAsString(TCliForEndereco::CEP, gfx::T(endereco, "CEP"));
    const QString pais = gfx::T(endereco, "cPais");
    // The country is set only when the file has one. toInt of a non-number gives 0.
    if (!pais.isEmpty())
        enderecos->SetFieldAsInteger(TCliForEndereco::fk_pais, pais.toInt());
    enderecos->Post();
    TCliForContato* contatos = parte.GetContatos();
    contatos->Append();
    contatos->SetFieldAsBoolean(TCliForContato::padrao, true);
    contatos->SetFieldAsString(TCliForContato::nome, QStringLiteral("PADRÃO"));
    contatos->SetFieldAsString(TCliForContato::fone, gfx::T(endereco, "fone"));
    contatos->Post();
    // Party, address and contact go to the database in one ApplyUpdates, and the key is read after
    // it.
    parte.ApplyUpdates(0);
    transacao.Commit();
    return parte.GetFieldAsLargeInt(TCliForGeneric::pk_clifor);
}

bool TGeraFinXmlHandle::ExisteTituloPagar(qint64 cliFor, const QString& numero) const
{
    // The titles belong to the receiving company: the check looks there.
    return gfx::Existe("FINCPAG", "PK_CPAG", m_empresaCPag, cliFor, numero);
}

bool TGeraFinXmlHandle::ExisteTituloReceber(qint64 cliFor, const QString& numero) const
{
    return gfx::Existe("FINCREC", "PK_CREC", m_empresaCRec, cliFor, numero);
}

void TGeraFinXmlHandle::GeraTitulo(const QString& numero, const QString& arquivo, bool existe,
                                    const std::function<void()>& grava)
{
    // An existing title is logged as an error but counted neither as a failure nor as an import.
    if (existe) {
        LogErro(QStringLiteral("Titulo :") + numero + QStringLiteral(" já consta no sistema"));
        return;
    }
    LogInfo(QStringLiteral("Importando Titulo :") + numero);
    try {
        TKxTransacao transacao;
        grava();
        transacao.Commit();
    } catch (...) {
        ++m_falhas;
        LogErro(QStringLiteral("Erro ao tentar importar o Titulo: ") + numero + QStringLiteral(", Arquivo:") + arquivo +
                QStringLiteral(" - ") + gfx::Mensagem(std::current_exception()));
        return;
    }
    ++m_importados;
    LogInfo(QStringLiteral("Titulo :") + numero + QStringLiteral(", importado com sucesso."));
}

void TGeraFinXmlHandle::GeraTituloPagar(qint64 cliFor, const QString& numero, const QString& arquivo,
                                        const TKxDecimal& valor, const QDate& vencimento, const QDate& emissao)
{
    // Payables take today's database date for both date arguments. The file's emission date is not
    // used.
    Q_UNUSED(emissao);
    GeraTitulo(numero, arquivo, ExisteTituloPagar(cliFor, numero), [&] {
        const QDate hoje = GetDefaultConnection()->DATE();
        TEntidadeCustom::Ptr<TfinCPag> titulo = TContasPagarHandle::GeraTitulo(
            numero, m_empresa, vencimento, valor, m_empresaCPag, int(cliFor), QStringLiteral("R$"), hoje, hoje,
            gfx::kDescricao, gfx::kTipoDoc, gfx::kOrigemDoc, 0, QDate(), 0, TKxDecimal());
        gfx::Grava(*titulo, m_apropriacao, QStringLiteral("Contas a Pagar"));
    });
}

void TGeraFinXmlHandle::GeraTituloReceber(qint64 cliFor, const QString& numero, const QString& arquivo,
                                          const TKxDecimal& valor, const QDate& vencimento, const QDate& emissao)
{
    GeraTitulo(numero, arquivo, ExisteTituloReceber(cliFor, numero), [&] {
        // Receivables carry the file's emission date, which is invalid when neither dEmi nor dhEmi
        // parsed.
        TEntidadeCustom::Ptr<TfinCRec> titulo = TContasReceberHandle::GeraTitulo(
            numero, m_empresa, vencimento, valor, m_empresaCRec, int(cliFor), QStringLiteral("R$"), emissao,
            gfx::kDescricao, gfx::kTipoDoc, gfx::kOrigemDoc, 0, QDate(), QDate(), 0, TKxDecimal(), QString());
        gfx::Grava(*titulo, m_apropriacao, QStringLiteral("Contas a Receber"));
    });
}

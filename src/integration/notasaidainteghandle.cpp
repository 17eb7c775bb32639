/*
 * Turns order documents waiting in the order system's staging table into outgoing notes.
 * CarregaPendentes fills the local table m_pendentes with one row per staging row, parsing each
 * document through LePedido to get its order number and client reference. Importa takes one
 * document: GeraNotaSaida builds an unsaved note from it with the company's complement defaults,
 * the installed TelaNota screen decides whether it is kept, and a confirmed note is saved before
 * MarcaLido marks the staging row. Staging rows are reached through a connection opened per call,
 * while clients and notes use the default connection. Rows are matched to staging by their exact
 * XML text, and m_selecionados holds local keys that are cleared whenever the table is reloaded.
 */
#include "notasaidainteghandle.h"

#include "notasaidaintegdao.h"

#include "itemnotasaida.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxvalues.h"
#include "nota.h"
#include "notasaida.h"
#include "pedidonota.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"
#include "session.h"
#include "empresa.h"

#include <QDateTime>
#include <QHash>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace notasaidainteghandle {

const QString kMsgXmlInvalido = QString::fromUtf8("-O pedido recebido do sistema de pedidos não é um XML válido.");

// Owns the parsed document so that it is freed on every exit from LePedido, including the raises
// after parsing.
struct TDocumento {
    xmlDocPtr Doc = nullptr;
    ~TDocumento()
    {
        if (Doc)
            xmlFreeDoc(Doc);
    }
};

QString Nome(xmlNodePtr no)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(no->name));
}

QString Atributo(xmlNodePtr no, const char* nome)
{
    // xmlGetProp hands back its own copy, which is converted and then released; a missing
    // attribute gives an empty string.
    xmlChar* valor = xmlGetProp(no, BAD_CAST nome);
    if (!valor)
        return {};
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(valor));
    xmlFree(valor);
    return texto;
}

xmlNodePtr Filho(xmlNodePtr pai, const char* nome)
{
    // Only direct children are searched, and the first element with the name wins; a null parent
    // gives null.
    for (xmlNodePtr no = pai ? pai->children : nullptr; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && Nome(no) == QLatin1String(nome))
            return no;
    return nullptr;
}

qint64 CliForPorReferencia(const QString& referencia)
{
    // A blank reference answers 0 without a query; otherwise the key of the first matching row is
    // taken.
    if (referencia.trimmed().isEmpty())
        return 0;
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), TNotaSaidaIntegDAO::SqlCliForPorReferencia(),
                      {{QStringLiteral("REFERENCIA"), referencia}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}

QString TipoPessoa(qint64 cliFor)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT TIPOPESSOA FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                      {{QStringLiteral("C"), cliFor}});
    // An unknown client gives an empty type, so GeraNotaSaida treats it as not a natural person.
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed();
}

} // namespace notasaidainteghandle

using namespace notasaidainteghandle;

// Empty until the screens library installs it; Importa refuses to run while it is empty.
TNotaSaidaIntegHandle::TTelaNota TNotaSaidaIntegHandle::TelaNota;

TNotaSaidaIntegHandle::TNotaSaidaIntegHandle() : m_pendentes(std::make_unique<TKxDataSet>())
{
    // The local columns; the sizes 30 and 100 match the truncation applied when CarregaPendentes
    // fills the rows.
    auto campo = [this](const char* nome, TFieldType tipo, int tamanho = 0) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tamanho;
        m_pendentes->FieldDefs().append(def);
    };
    campo("pk_Cmp", ftInteger);
    campo("dtPostagem", ftTimeStamp);
    campo("origem", ftInteger);
    campo("contrato", ftInteger);
    campo("leitura", ftTimeStamp);
    campo("xml", ftMemo);
    campo("codref", ftString, 30);
    campo("nome", ftString, 100);
    m_pendentes->CreateDataSet();
}

TNotaSaidaIntegHandle::~TNotaSaidaIntegHandle() = default;

TNotaSaidaIntegHandle::TPedido TNotaSaidaIntegHandle::LePedido(const QString& xml)
{
    const QByteArray bytes = xml.toUtf8();
    // The limit is on UTF-8 bytes, so a text with fewer characters than the limit can still exceed
    // it; a blank document is refused with the same message as a malformed one.
    if (bytes.trimmed().isEmpty() || bytes.size() > TamanhoMaximoXml)
        throw EKxError(kMsgXmlInvalido);
    TDocumento documento;
    // No network, no entity expansion, no DTD loading: the text is outside input.
    documento.Doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!documento.Doc)
        throw EKxError(kMsgXmlInvalido);
    xmlNodePtr raiz = xmlDocGetRootElement(documento.Doc);
    // The order must be a direct child of the root; a root element that is itself named pedido is
    // not accepted.
    xmlNodePtr pedido = Filho(raiz, "pedido");
    if (!pedido)
        throw EKxError(QString::fromUtf8("-O documento recebido do sistema de pedidos não contém um pedido."));
    TPedido resultado;
    // A missing codref or ordemVenda element gives an empty value rather than an error;
    // GeraNotaSaida then refuses the empty reference.
    resultado.Referencia = Atributo(Filho(pedido, "codref"), "value").trimmed();
    resultado.OrdemVenda = Atributo(Filho(pedido, "ordemVenda"), "value").trimmed();
    // Only the direct item children of pedido count; quantities stay as text and are checked in
    // GeraNotaSaida.
    for (xmlNodePtr no = pedido->children; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE || Nome(no) != QLatin1String("item"))
            continue;
        resultado.Itens.append({Atributo(no, "codProduto").trimmed(), Atributo(no, "quantidade").trimmed()});
    }
    return resultado;
}

void TNotaSaidaIntegHandle::CarregaPendentes()
{
    std::unique_ptr<TKxConnection> conexao = TNotaSaidaIntegDAO::AbreConexao();
    // The staging rows are read first, and their connection is closed before the client query
    // runs.
    const QVector<kxsql::TRow> linhas = kxsql::Select(conexao.get(), TNotaSaidaIntegDAO::SqlPendentes());
    conexao.reset();

    // Rows come with the highest key first and each insert replaces an earlier one, so for a
    // reference shared by keys 9 and 4 the name of key 4 is kept.
    QHash<QString, QString> nomes;
    for (const kxsql::TRow& r : kxsql::Select(GetDefaultConnection(),
                                              QStringLiteral("SELECT REFERENCIA, NOME FROM ALLCLIFOR "
                                                             "WHERE REFERENCIA IS NOT NULL ORDER BY PK_CLIFOR DESC")))
        nomes.insert(kxsql::Text(r.value(0)).trimmed(), kxsql::Text(r.value(1)));

    // The index is dropped while the table is emptied and refilled, and it is set again once all
    // rows are posted, so the grid ends up ordered by order number.
    m_pendentes->SetIndexFieldNames(QString());
    m_pendentes->EmptyDataSet();
    // Local keys restart at 1 below, so marks from an earlier load would point at other rows.
    m_selecionados.clear();
    int chave = 0;
    for (const kxsql::TRow& r : linhas) {
        const QString xml = kxsql::Text(r.value(4));
        QString referencia;
        int ordem = 0;
        // A document that fails to parse keeps an empty reference and order number 0.
        try {
            const TPedido pedido = LePedido(xml);
            referencia = pedido.Referencia;
            // A non-numeric order number also gives 0.
            ordem = pedido.OrdemVenda.toInt();
        } catch (const EKxError&) {
            // Listed all the same, so that it can be seen and deleted.
        }
        m_pendentes->Append();
        m_pendentes->FieldByName(QStringLiteral("pk_Cmp"))->SetAsInteger(++chave);
        m_pendentes->FieldByName(QStringLiteral("dtPostagem"))->SetValue(r.value(0));
        m_pendentes->FieldByName(QStringLiteral("origem"))->SetAsInteger(ordem);
        m_pendentes->FieldByName(QStringLiteral("contrato"))->SetValue(r.value(2));
        m_pendentes->FieldByName(QStringLiteral("leitura"))->SetValue(r.value(3));
        m_pendentes->FieldByName(QStringLiteral("xml"))->SetAsString(xml);
        m_pendentes->FieldByName(QStringLiteral("codref"))->SetAsString(referencia.left(30));
        m_pendentes->FieldByName(QStringLiteral("nome"))->SetAsString(nomes.value(referencia).left(100));
        m_pendentes->Post();
    }
    // Merging the change log makes the filled rows count as the table's base content.
    m_pendentes->MergeChangeLog();
    m_pendentes->SetIndexFieldNames(QStringLiteral("origem"));
    m_pendentes->First();
}

void TNotaSaidaIntegHandle::SetDataSource(TKxDataSource* fonte)
{
    if (fonte)
        fonte->SetDataSet(m_pendentes.get());
}

std::unique_ptr<TNotaSaida> TNotaSaidaIntegHandle::GeraNotaSaida(const QString& xml)
{
    const TPedido pedido = LePedido(xml);
    const qint64 cliente = CliForPorReferencia(pedido.Referencia);
    // A note without its client cannot be saved; said here, by the order's names.
    if (cliente == 0)
        throw EKxError(QString::fromUtf8("-Nenhum cliente tem a referência \"%1\" do pedido %2.")
                           .arg(pedido.Referencia, pedido.OrdemVenda));
    // The complement is looked up for outgoing notes of the session's company and this client; its
    // columns supply every default below.
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    std::unique_ptr<TPedidoNotaComplemento> complemento =
        TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(empresa, cliente, QStringLiteral("SAIDA"));
    // valor trims the complement's text; inteiro takes its integer as stored.
    auto valor = [&](int coluna) { return complemento->GetFieldAsString(coluna).trimmed(); };
    auto inteiro = [&](int coluna) { return complemento->GetFieldAsInteger(coluna); };

    auto nota = std::make_unique<TNotaSaida>();
    nota->LoadByPk(-1);
    nota->Append();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, cliente);
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, empresa);
    nota->SetFieldAsString(TNota::fk_serieNota, valor(TPedidoNotaComplemento::fk_serieNota));
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, inteiro(TPedidoNotaComplemento::fk_operNotaFinalidade));
    nota->SetFieldAsInteger(TNotaSaida::fk_tabPreco, 1);

    TPedidoNotaMensagem* mensagens = nota->GetMensagens();
    mensagens->Append();
    // The message row is linked through the note key read after Append.
    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota, nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, QStringLiteral("Nota Importada"));
    mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, 1);
    mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
    mensagens->Post();

    // Each default is written only while the new note still has the field empty or zero, so values
    // the note already holds after Append are kept.
    if (nota->GetFieldAsString(TPedidoNota::DesdobramentoIPI).trimmed().isEmpty())
        nota->SetFieldAsString(TPedidoNota::DesdobramentoIPI, valor(TPedidoNotaComplemento::desdobramentoIpi));
    if (nota->GetFieldAsInteger(TPedidoNota::fk_condPagto) == 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, inteiro(TPedidoNotaComplemento::fk_condPagto));
    if (nota->GetFieldAsInteger(TNota::fk_transp) == 0)
        nota->SetFieldAsInteger(TNota::fk_transp, inteiro(TPedidoNotaComplemento::fk_transp));
    // The redespatch carrier gets the same complement carrier as the carrier.
    if (nota->GetFieldAsInteger(TPedidoNota::fk_transpRedesp) == 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_transpRedesp, inteiro(TPedidoNotaComplemento::fk_transp));
    nota->SetFieldAsString(TNotaSaida::seuPedido, pedido.OrdemVenda);

    // Only a client whose trimmed type is exactly F uses the natural-person formula, and only when
    // that formula is not blank; every other client gets fk_macro.
    const bool pessoaFisica = TipoPessoa(cliente) == QLatin1String("F");
    const QString formula = pessoaFisica && !valor(TPedidoNotaComplemento::fk_macroPesFisica).isEmpty()
                                ? valor(TPedidoNotaComplemento::fk_macroPesFisica)
                                : valor(TPedidoNotaComplemento::fk_macro);
    TItemNotaSaida* itens = nota->GetItems();
    for (const TItemPedido& item : pedido.Itens) {
        TKxDecimal quantidade;
        // A quantity that does not parse raises, naming the product, the order and the text; the
        // note, with any items already added, is dropped along with the raise.
        if (!TKxDecimal::TryParse(item.Quantidade, &quantidade))
            throw EKxError(QString::fromUtf8("-Quantidade inválida no item %1 do pedido %2: \"%3\".")
                               .arg(item.Produto, pedido.OrdemVenda, item.Quantidade));
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, item.Produto);
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, RoundQuantity(quantidade));
        itens->SetFieldAsBoolean(TItemPedidoNota::consumo, false);
        // Item defaults follow the same rule as the note's: only empty or zero fields are filled.
        if (itens->GetFieldAsInteger(TItemPedidoNota::fk_operNota) == 0)
            itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, inteiro(TPedidoNotaComplemento::fk_operNotaFinalidade));
        if (itens->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed().isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, formula);
        if (itens->GetFieldAsString(TItemPedidoNota::Fk_OperFisica).trimmed().isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, valor(TPedidoNotaComplemento::fk_operFisica));
        itens->Post();
    }
    return nota;
}

bool TNotaSaidaIntegHandle::Importa(const QString& xml)
{
    if (!TelaNota)
        throw EKxError(QString::fromUtf8("-A tela de notas de saída não está disponível."));
    std::unique_ptr<TNotaSaida> nota = GeraNotaSaida(xml);
    // Any answer other than -1 leaves the note unsaved and the order pending, and the method
    // answers false.
    if (TelaNota(nota.get()) != -1)
        return false;
    {
        // An edit still open on the note is posted before the updates are applied, inside the
        // transaction on the default connection.
        TKxTransacao transacao(GetDefaultConnection());
        if (nota->IsEditing())
            nota->Post();
        nota->ApplyUpdates(0);
        transacao.Commit();
    }
    // Marking runs only after the commit and on the staging connection, so it is not part of the
    // note's transaction. When it fails, the note stays saved, the order still waits, and the
    // raise says to delete the order before importing it again.
    try {
        MarcaLido(xml);
    } catch (const EKxError& e) {
        throw EKxError(QString::fromUtf8("-A nota foi gravada, mas o pedido não pôde ser marcado como lido no "
                                         "sistema de pedidos; exclua-o da lista antes de importar de novo.\n") +
                       e.Message());
    }
    return true;
}

void TNotaSaidaIntegHandle::MarcaLido(const QString& xml)
{
    std::unique_ptr<TKxConnection> conexao = TNotaSaidaIntegDAO::AbreConexao();
    // The staging row is found by its whole XML text and stamped with the local current time.
    kxsql::Exec(conexao.get(), TNotaSaidaIntegDAO::SqlMarcaLido(),
                {{QStringLiteral("AGORA"), QDateTime::currentDateTime()}, {QStringLiteral("XML"), xml}});
}

void TNotaSaidaIntegHandle::Exclui(const QString& xml)
{
    std::unique_ptr<TKxConnection> conexao = TNotaSaidaIntegDAO::AbreConexao();
    // Every staging row with this exact text is deleted, not only one.
    kxsql::Exec(conexao.get(), TNotaSaidaIntegDAO::SqlExcluiXML(), {{QStringLiteral("XML"), xml}});
    conexao.reset();
    TKxField* campo = m_pendentes->FieldByName(QStringLiteral("xml"));
    // After a Delete the loop does not call Next and goes on from the row that follows the deleted
    // one. Each deleted row's selection mark is removed first, so Selecionados keeps only rows
    // that are still listed.
    for (m_pendentes->First(); !m_pendentes->Eof();) {
        if (campo->AsString() == xml) {
            m_selecionados.remove(m_pendentes->FieldByName(QStringLiteral("pk_Cmp"))->AsInteger());
            m_pendentes->Delete();
        } else {
            m_pendentes->Next();
        }
    }
    m_pendentes->MergeChangeLog();
    m_pendentes->First();
}

void TNotaSaidaIntegHandle::MarcaSelecao(qint64 chave, bool marcado)
{
    // Marking a key that is already marked, or unmarking one that is not marked, changes nothing.
    if (marcado)
        m_selecionados.insert(chave);
    else
        m_selecionados.remove(chave);
}

/*
 * Implements the document header stored in PedidoNota: its columns, required fields, field events
 * and child lists, plus the conversion of discount and charge values into stored percentages.
 * Related records (company, payment condition, client, operation) are answered in a fixed order: a
 * copy borrowed through UsaRelacionadosDe while its key matches, the transaction's shared copy
 * while a save runs, a scope-wide copy, and last the document's own. DoEvent drives the life
 * cycle, and m_gravando marks a save from beBeforeApply until beAfterApply or close.
 */
#include "pedidonota.h"

#include "itempedidonota.h"
#include "pedidonotacomissao.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "pedidonotanaturezaextra.h"
#include "pedidonotatotais.h"
#include "pedidonotavendedor.h"
#include "registrosescopo.h"
#include "relacionadosdocumento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "condpagto.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"

#include <QHash>
#include <QSet>

namespace {

// A special kind of payment condition: due dates typed on the document.
constexpr int kCondPagtoCustomizavel = 5;
// Instalments by percentage and date kept on the document, one note each
// when the company bills them apart: kept, never required.
constexpr int kCondPagtoParcelasCustom = 7;

// The session company; DefaultsInsercao stamps its key on new rows and CliForChange compares its
// state with the client's.
TEmpresa* EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa();
}

TPrefComercial* PreferenciasSessao()
{
    return EmpresaSessao()->GetPrefComercial();
}

// A code held as text read as an integer: blank or not numeric counts as 0.
int CodigoTexto(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 0;
}

const TKxDecimal kCem = TKxDecimal::FromInt(100);

} // namespace

namespace pedidonota {

// A related object a document reads for itself is its child, and may also be
// lent (a shared pointer) to the documents built from it. The pointer deletes
// only an object let go by its document; the document lets go of one it has
// lent, so that it outlives the document with its borrowers.
template <class T>
void ApagaSoltos(T* objeto)
{
    // Deleter of the shared pointers: an object still parented to its document is left for Qt to
    // delete with that parent, so only an object Solta has detached is deleted here.
    if (!objeto->parent())
        delete objeto;
}

template <class T>
void Solta(std::shared_ptr<T>& objeto)
{
    // With other holders, the object is detached so the document's destruction cannot delete it
    // under them, and the last reset deletes it. With use count 1 it keeps its parent, and the
    // deleter leaves it to the parent.
    if (objeto && objeto.use_count() > 1)
        objeto->setParent(nullptr);
    objeto.reset();
}

// As TBusiness::GetRelatedObject: nothing until a key comes, then the object
// read again whenever the key is not the one it holds. One that is lent keeps
// its row: a new one is read instead.
template <class T>
T* Relacionado(QObject* dono, std::shared_ptr<T>& objeto, const QVariant& chave)
{
    // A null or invalid key with no object gives nullptr without reading anything.
    const bool semChave = chave.isNull() || !chave.isValid();
    if (!objeto && semChave)
        return nullptr;
    if (objeto && objeto->Active() && MesmaChave(objeto->PKValue(), chave))
        return objeto.get();
    // A missing object, or one borrowers also hold, is replaced by a new child of the owner so a
    // borrower's row never moves; an object only this document holds is reloaded in place.
    if (!objeto || objeto.use_count() > 1) {
        Solta(objeto);
        objeto = std::shared_ptr<T>(new T(dono), &ApagaSoltos<T>);
    }
    // An existing object given no key is loaded with the key "0" rather than left on its previous
    // row.
    objeto->LoadByPk(semChave ? QVariant(QStringLiteral("0")) : chave);
    return objeto.get();
}

template <class T>
T* Emprestado(const std::shared_ptr<T>& objeto, const QVariant& chave)
{
    // Counts only while active, not empty and on the asked key; nothing here loads or drops the
    // object.
    if (objeto && objeto->Active() && !objeto->IsEmpty() && MesmaChave(objeto->PKValue(), chave))
        return objeto.get();
    return nullptr;
}

// What a document may lend of what it answered: its own or its borrowed
// object, never one its save shares.
template <class T>
std::shared_ptr<T> Partilhavel(T* lido, const std::shared_ptr<T>& proprio, const std::shared_ptr<T>& emprestado)
{
    // An inactive or empty answer lends nothing. An answer from TDaTransacao matches neither
    // pointer, so a save's shared copy never reaches another document.
    if (!lido || !lido->Active() || lido->IsEmpty())
        return {};
    if (lido == emprestado.get())
        return emprestado;
    return lido == proprio.get() ? proprio : std::shared_ptr<T>();
}

// The rows of a register that the saves of one transaction share: read once in
// it, however many documents it writes, and read again in the next one.
template <class T>
class TDaTransacao final {
public:
    // Only inside a transaction on the default connection and with a key is a shared copy given;
    // otherwise nullptr, and the caller reads its own.
    static T* Get(const QVariant& chave)
    {
        TKxConnection* conexao = GetDefaultConnection();
        if (chave.isNull() || !chave.isValid() || !conexao || !conexao->InTransaction())
            return nullptr;
        TEstado& estado = Estado();
        // A connection other than the last drops every object and read mark, since the objects are
        // children of the old connection.
        if (estado.Conexao != conexao) {
            estado.Conexao = conexao;
            estado.Objetos.clear();
            estado.Lidos.clear();
            estado.Avisado = false;
        }
        // Once per transaction, handlers on commit and rollback clear the read marks and Avisado.
        // The next transaction then reloads each row into the same objects and registers its
        // handlers again.
        if (!estado.Avisado) {
            estado.Avisado = true;
            const auto esquece = [] {
                Estado().Lidos.clear();
                Estado().Avisado = false;
            };
            conexao->OnCommit(conexao, esquece);
            conexao->OnRollback(conexao, esquece);
        }
        // Keys are compared as trimmed upper-case text, so " 5" and "5" share one object.
        const QString texto = chave.toString().trimmed().toUpper();
        QPointer<T>& objeto = estado.Objetos[texto];
        // The QPointer turns null once its object is deleted, so a new child of the connection
        // replaces it.
        if (!objeto)
            objeto = new T(conexao);
        // Loaded on the first request in this transaction, or again when no longer active.
        if (!estado.Lidos.contains(texto) || !objeto->Active()) {
            objeto->LoadByPk(chave);
            estado.Lidos.insert(texto);
        }
        return objeto.data();
    }

private:
    // Conexao turns null if the connection is deleted, which Get also treats as a new connection;
    // Objetos holds one object per normalised key, and Lidos holds the keys loaded in the current
    // transaction.
    struct TEstado {
        QPointer<TKxConnection> Conexao;
        QHash<QString, QPointer<T>> Objetos;
        QSet<QString> Lidos;
        bool Avisado = false;
    };
    static TEstado& Estado()
    {
        // One state per register type, shared by every document in the process.
        static TEstado estado;
        return estado;
    }
};

} // namespace pedidonota

// Shared by all documents; AtualizaDadosGravacao calls CalculaComissoes when it is set.
TPedidoNota::THooks TPedidoNota::Hooks;

TPedidoNota::TPedidoNota(QObject* owner)
    : TPedidoNota(owner, [](QObject* itemOwner) { return new TItemPedidoNota(itemOwner); })
{
}

TPedidoNota::TPedidoNota(QObject* owner, const TClasseItem& classeItem)
    : TBusiness(owner)
{
    Registra(classeItem);
}

TPedidoNota::~TPedidoNota()
{
    pedidonota::Solta(m_empresa);
    pedidonota::Solta(m_condPagto);
}

void TPedidoNota::Registra(const TClasseItem& classeItem)
{
    // Columns required whatever the operation; the carrier joins them only through
    // AplicaTranspObrigatoria.
    for (int coluna : {fk_empresa, fk_clifor, fk_operNota, DesdobramentoIPI, DesdobramentoSubsTrib, fk_endComercial,
                       fk_condPagto})
        SetRequired(coluna);
    SetFieldValidateEvent(numero, [this](TBusinessFieldInfo*) { return ValidaNumero(); });
    SetFieldChangeEvent(fk_clifor, [this](TBusinessFieldInfo*) { CliForChange(); });
    SetFieldChangeEvent(fk_empresa, [this](TBusinessFieldInfo*) { EmpresaChange(); });
    SetFieldChangeEvent(numero, [this](TBusinessFieldInfo*) { NumeroChange(); });
    SetFieldChangeEvent(percDesconto, [this](TBusinessFieldInfo*) { PercDescontoChange(); });
    SetFieldChangeEvent(percEncargoFinan, [this](TBusinessFieldInfo*) { PercEncargoFinanChange(); });
    SetFieldChangeEvent(vlrFrete, [this](TBusinessFieldInfo*) { VlrFreteChange(); });
    SetFieldChangeEvent(vlrSeguro, [this](TBusinessFieldInfo*) { VlrSeguroChange(); });
    SetFieldChangeEvent(vlrOutrasDesp, [this](TBusinessFieldInfo*) { VlrOutrasDespChange(); });
    SetFieldValidateEvent(percDesconto, [this](TBusinessFieldInfo*) { return ValidaPercDesconto(); });
    SetFieldChangeEvent(fk_transp, [this](TBusinessFieldInfo*) { TranspChange(); });

    // The item list comes from the given class factory, so a derived document such as
    // TPedidoEntrada can pass its own item class.
    AddChild(QStringLiteral("Items"), [classeItem](QObject* itemOwner) -> TGeneric* { return classeItem(itemOwner); });
    AddChild<TPedidoNotaVendedor>(QStringLiteral("Vendedor"));
    AddChild<TPedidoNotaComissao>(QStringLiteral("Comissao"));
    AddChild<TPedidoNotaCondPagto>(QStringLiteral("CondPagtoCustom"));
    AddChild<TPedidoNotaMensagem>(QStringLiteral("Mensagens"));
    AddChild<TPedidoNotaNaturezaExtra>(QStringLiteral("NaturezaExtra"));
    // The tax row is a child object, not a registered child list: DoEvent opens, fills, closes and
    // writes it itself.
    m_imposto = new TPedidoNotaImposto(this);
}

void TPedidoNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PedidoNota"));
    info->KeyField = QStringLiteral("PK_PedidoNota");
// Each name in the column list macro becomes a string literal, so the dataset fields follow that
// list.
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_PEDIDONOTA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

// --- children and related objects

TItemPedidoNota* TPedidoNota::GetItems() const
{
    return m_filhoItems.Get(this, QStringLiteral("Items"));
}

TPedidoNotaVendedor* TPedidoNota::GetVendedores() const
{
    return m_filhoVendedores.Get(this, QStringLiteral("Vendedor"));
}

TPedidoNotaComissao* TPedidoNota::GetComissoes() const
{
    return m_filhoComissoes.Get(this, QStringLiteral("Comissao"));
}

TPedidoNotaCondPagto* TPedidoNota::GetCondPagtoCustom() const
{
    return m_filhoCondPagtoCustom.Get(this, QStringLiteral("CondPagtoCustom"));
}

TPedidoNotaMensagem* TPedidoNota::GetMensagens() const
{
    return m_filhoMensagens.Get(this, QStringLiteral("Mensagens"));
}

TPedidoNotaNaturezaExtra* TPedidoNota::GetNaturezaExtra() const
{
    return m_filhoNaturezaExtra.Get(this, QStringLiteral("NaturezaExtra"));
}

TEmpresa* TPedidoNota::GetEmpresa()
{
    // Borrowed company while the keys match, then the transaction copy while saving, then the
    // document's own through Relacionado.
    const QVariant chave = FieldOf(fk_empresa)->Value();
    // The borrowed one only while the keys agree; it is never loaded from here.
    if (TEmpresa* emprestada = pedidonota::Emprestado(m_empresaEmprestada, chave))
        return emprestada;
    if (m_gravando) {
        if (TEmpresa* daTransacao = pedidonota::TDaTransacao<TEmpresa>::Get(chave))
            return daTransacao;
    }
    return pedidonota::Relacionado(this, m_empresa, chave);
}

void TPedidoNota::UsaRelacionadosDe(TPedidoNota& origem)
{
    // Nothing is taken from itself or from a document without a company.
    if (&origem == this || origem.IsFieldNull(fk_empresa))
        return;
    // Only the other's own or borrowed company is taken, never its transaction copy.
    if (auto empresa = pedidonota::Partilhavel(origem.GetEmpresa(), origem.m_empresa, origem.m_empresaEmprestada))
        m_empresaEmprestada = empresa;
    // The condition only when the other has read it already.
    const QVariant condicao = origem.FieldOf(fk_condPagto)->Value();
    // Taken only when the other already holds a condition on the same key; nothing is read here to
    // lend it.
    if (pedidonota::Emprestado(origem.m_condPagtoEmprestada, condicao))
        m_condPagtoEmprestada = origem.m_condPagtoEmprestada;
    else if (pedidonota::Emprestado(origem.m_condPagto, condicao))
        m_condPagtoEmprestada = origem.m_condPagto;
    // The operation may be read by the other here, and is lent only while active and holding a
    // row.
    if (!origem.IsFieldNull(fk_operNota)) {
        TOperNota* operacao = origem.GetOperNota();
        if (operacao && operacao->Active() && !operacao->IsEmpty())
            m_operNotaEmprestada = operacao;
    }
    if (origem.IsFieldNull(fk_clifor))
        return;
    TCliForGeneric* cliFor = origem.GetCliFor();
    if (!cliFor || !cliFor->Active() || cliFor->IsEmpty())
        return;
    // Its addresses stand on the first row, as a client read for this
    // document would: the client's handlers read the row they stand on.
    TCliForEndereco* enderecos = cliFor->GetEnderecos();
    if (enderecos && enderecos->Active())
        enderecos->First();
    m_cliForEmprestado = cliFor;
    // The mark tells GetCliFor, once the key no longer matches, to drop the borrowed client and
    // set this document's own one on its commercial address.
    m_cliForDevolvido = true;
}

TCliForGeneric* TPedidoNota::GetCliFor()
{
    const QVariant chave = FieldOf(fk_clifor)->Value();
    // As the company: the borrowed one only while the keys agree.
    if (m_cliForEmprestado && m_cliForEmprestado->Active() && !m_cliForEmprestado->IsEmpty() &&
        MesmaChave(m_cliForEmprestado->PKValue(), chave))
        return m_cliForEmprestado.data();
    // Let go (the save), gone with its order, or another client by now.
    const bool devolvido = m_cliForDevolvido && !KxIsNull(chave);
    if (devolvido) {
        m_cliForEmprestado.clear();
        m_cliForDevolvido = false;
    }
    m_cliFor = GetRelatedObject<TCliForGeneric>(this, m_cliFor.data(), chave);
    // The client's change handler left the borrowed one on its commercial
    // address: the document's own stands where that one stood.
    if (devolvido && m_cliFor && !m_cliFor->IsEmpty()) {
        TCliForEndereco* enderecos = m_cliFor->GetEnderecos();
        if (enderecos && enderecos->Active())
            enderecos->LocateComercial();
    }
    return m_cliFor.data();
}

TCliForGeneric* TPedidoNota::GetTransportadora()
{
    m_transportadora = GetRelatedObject<TCliForGeneric>(this, m_transportadora.data(), FieldOf(fk_transp)->Value());
    return m_transportadora.data();
}

TCliForEndereco* TPedidoNota::GetEndComercial()
{
    m_endComercial = GetRelatedObject<TCliForEndereco>(this, m_endComercial.data(), FieldOf(fk_endComercial)->Value());
    return m_endComercial.data();
}

TOperNota* TPedidoNota::GetOperNota()
{
    const QVariant chave = FieldOf(fk_operNota)->Value();
    // As the client: the borrowed one only while the keys agree.
    if (m_operNotaEmprestada && m_operNotaEmprestada->Active() && !m_operNotaEmprestada->IsEmpty() &&
        MesmaChave(m_operNotaEmprestada->PKValue(), chave))
        return m_operNotaEmprestada.data();
    // As the company: the documents one transaction saves read it once in it.
    if (m_gravando) {
        if (TOperNota* daTransacao = pedidonota::TDaTransacao<TOperNota>::Get(chave))
            return daTransacao;
    }
    m_operNota = GetRelatedObject<TOperNota>(this, m_operNota.data(), chave);
    return m_operNota.data();
}

TCondPagto* TPedidoNota::GetCondPagto()
{
    // The borrowed condition comes first, then the transaction copy while saving. Outside a save,
    // the scope copy is used only when the own condition is not already active on the key, and
    // last the own object through Relacionado.
    const QVariant chave = FieldOf(fk_condPagto)->Value();
    if (TCondPagto* emprestada = pedidonota::Emprestado(m_condPagtoEmprestada, chave))
        return emprestada;
    if (m_gravando) {
        if (TCondPagto* daTransacao = pedidonota::TDaTransacao<TCondPagto>::Get(chave))
            return daTransacao;
    } else if (!(m_condPagto && m_condPagto->Active() && MesmaChave(m_condPagto->PKValue(), chave))) {
        // The run that builds many documents reads each condition once.
        if (TCondPagto* doEscopo = TRegistrosEscopo::Objeto<TCondPagto>(chave))
            return doEscopo;
    }
    return pedidonota::Relacionado(this, m_condPagto, chave);
}

bool TPedidoNota::OperacaoFlag(int coluna)
{
    // With no operation, or an empty one, every flag reads as false.
    TOperNota* operacao = GetOperNota();
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

// --- values

TKxDecimal TPedidoNota::GetTotalMercadorias()
{
    // Goods are products plus services.
    return GetFieldAsCurrency(totalProduto) + GetFieldAsCurrency(totalServico);
}

void TPedidoNota::SetValorDesconto(const TKxDecimal& valor)
{
    // Goods 1000 and item discounts 200 give a base of 800; a value of 40 stores 40 × 100 / 800 =
    // 5.00000 in percDesconto.
    const TKxDecimal base = GetTotalMercadorias() - GetFieldAsCurrency(totalDescontoItem);
    // Without goods left after the item discounts there is nothing to take a percent of.
    if (GetFieldAsCurrency(totalGeral).IsZero() || base.IsZero())
        throw EKxError(QStringLiteral("-Antes de informar valor de desconto adicione os itens!"));
    const TKxDecimal percentual = (valor * kCem).Dividido(base, 10);
    SetFieldDecimal(percDesconto, RoundByMask(QStringLiteral("0.00000"), percentual));
}

TKxDecimal TPedidoNota::GetValorDesconto()
{
    // The reverse of SetValorDesconto: base 800 at 5 percent gives 40.00. A zero total gives 0.00
    // without reading the percent.
    if (GetFieldAsCurrency(totalGeral).IsZero())
        return TKxDecimal(0, 2);
    const TKxDecimal base = GetTotalMercadorias() - GetFieldAsCurrency(totalDescontoItem);
    return RoundByMask(QStringLiteral("0.00"), (base * GetFieldAsDecimal(percDesconto)).Dividido(kCem, 10));
}

void TPedidoNota::SetValorEncargoFinan(const TKxDecimal& valor)
{
    // A zero total or zero goods leaves the percent as it was, without an error; goods 500 with a
    // charge of 10 store 2 after RoundValue.
    const TKxDecimal mercadorias = GetTotalMercadorias();
    if (GetFieldAsCurrency(totalGeral).IsZero() || mercadorias.IsZero())
        return;
    SetFieldDecimal(percEncargoFinan, RoundValue((valor * kCem).Dividido(mercadorias, 10)));
}

TKxDecimal TPedidoNota::GetValorEncargoFinan()
{
    // The goods are rounded to five places first and the result is not rounded: 2 percent of 500
    // gives 10 at the division's scale.
    if (GetFieldAsCurrency(totalGeral).IsZero())
        return TKxDecimal(0, 2);
    const TKxDecimal mercadorias = RoundByMask(QStringLiteral("0.00000"), GetTotalMercadorias());
    return (GetFieldAsDecimal(percEncargoFinan) * mercadorias).Dividido(kCem, 10);
}

void TPedidoNota::SetNumero(const QString& texto)
{
    // Validation is off so the number's validator does not run, and it is turned back on whether
    // the write succeeds or throws.
    DisableValidation();
    try {
        SetFieldAsString(numero, texto);
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TPedidoNota::CalculaTotais()
{
    TPedidoNotaTotais::CalculaTotais(this);
}

bool TPedidoNota::ValidaValorZeroItens()
{
    // An inactive or missing item list counts as valid. The bookmark brings the caller's current
    // item back, also on an exception.
    TItemPedidoNota* items = GetItems();
    if (!items || !items->Active())
        return true;
    std::unique_ptr<TProduto> produto;
    items->PushBookmark();
    bool valido = true;
    try {
        // Stops at the first refused item, so only one message is given.
        for (items->First(); !items->Eof() && valido; items->Next()) {
            if (!items->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario).IsZero())
                continue;
            // One product object is created on the first zero-priced item and reloaded for each
            // later one; a product that fails to load counts as not allowing zero.
            if (!produto)
                produto = std::make_unique<TProduto>();
            if (!produto->LoadByPk(items->GetFieldAsString(TItemPedidoNota::fk_produto)) ||
                !produto->GetFieldAsBoolean(TProduto::PermiteValorZero)) {
                Mensagem(QStringLiteral("Produto não permite Valor igual a zero!"));
                valido = false;
            }
        }
    } catch (...) {
        items->PopBookmark();
        throw;
    }
    items->PopBookmark();
    return valido;
}

TKxDecimal TPedidoNota::GetTotalBrutoItens()
{
    // Sums totalBruto over every item and restores the current item; no active list gives 0.00.
    TKxDecimal total(0, 2);
    TItemPedidoNota* items = GetItems();
    if (!items || !items->Active())
        return total;
    items->PushBookmark();
    try {
        for (items->First(); !items->Eof(); items->Next())
            total += items->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
    } catch (...) {
        items->PopBookmark();
        throw;
    }
    items->PopBookmark();
    return total;
}

bool TPedidoNota::UsaCest()
{
    return PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::UsaCest);
}

// --- validators and change handlers

bool TPedidoNota::ValidaNumero()
{
    return true;
}

bool TPedidoNota::ValidaGenerico()
{
    return true;
}

bool TPedidoNota::ValidaPercDesconto()
{
    // 100 percent or more is refused, so 99.99 passes and 100 does not.
    if (GetFieldAsDecimal(percDesconto) >= kCem) {
        AddValidationMessage(percDesconto, QStringLiteral("-Percentual de desconto inválido!"));
        return false;
    }
    return true;
}

void TPedidoNota::CliForChange()
{
    // Does nothing without a client row. Otherwise it sets, in order, the commercial address key,
    // the IPI and substitution splits, the financial charge, the final-consumer flag and the
    // destination code.
    TCliForGeneric* cliFor = GetCliFor();
    if (!cliFor || cliFor->IsEmpty())
        return;
    TCliForEndereco* enderecos = cliFor->GetEnderecos();
    if (enderecos && enderecos->Active() && enderecos->LocateComercial())
        SetFieldAsInteger(fk_endComercial, enderecos->GetFieldAsInteger(TCliForEndereco::pk_endCliFor));

    // A split already on the document is kept; an unset one takes the client's, else 1. Document
    // "" with client " 3" gives "3", and both blank give "1".
    if (CodigoTexto(GetFieldAsString(DesdobramentoIPI)) == 0) {
        const int codigo = CodigoTexto(cliFor->GetFieldAsString(TCliForGeneric::desdobramentoIpi));
        SetFieldAsString(DesdobramentoIPI, QString::number(codigo == 0 ? 1 : codigo));
    }
    if (CodigoTexto(GetFieldAsString(DesdobramentoSubsTrib)) == 0) {
        const int codigo = CodigoTexto(cliFor->GetFieldAsString(TCliForGeneric::desdobramentoSubsTrib));
        SetFieldAsString(DesdobramentoSubsTrib, QString::number(codigo == 0 ? 1 : codigo));
    }
    // The charge is replaced by the client's even when one was typed before.
    SetFieldDecimal(percEncargoFinan, cliFor->GetFieldAsDecimal(TCliForGeneric::percEncargo));
    // The run that builds many documents asks each client's configuration once.
    const QString consumidor =
        m_gravando ? cliFor->GetConsumidorFinal()
                   : TRegistrosEscopo::Valor(QStringLiteral("ConsumidorFinal|") + cliFor->PKValue().toString().trimmed(),
                                             [cliFor] { return QVariant(cliFor->GetConsumidorFinal()); })
                         .toString();
    // Only "1" sets the flag. While saving, the client is asked directly instead of through the
    // scope cache.
    SetFieldAsBoolean(ConsumidorFinal, consumidor == QLatin1String("1"));

    QString uf;
    if (enderecos && enderecos->Active() && !enderecos->IsEmpty())
        uf = enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed();
    const QString ufEmpresa = EmpresaSessao()->Active() && !EmpresaSessao()->IsEmpty()
                                  ? EmpresaSessao()->GetFieldAsString(TEmpresa::fk_uf).trimmed()
                                  : QString();
    // Same state as the company, case ignored, gives 1, another state gives 2, and "99" gives 3; a
    // client without an address has an empty state, giving 2 against a company with a state.
    int destino = uf.compare(ufEmpresa, Qt::CaseInsensitive) == 0 ? 1 : 2;
    if (uf == QLatin1String("99"))
        destino = 3;
    SetFieldAsInteger(IdDest, destino);
}

void TPedidoNota::EmpresaChange()
{
}

void TPedidoNota::NumeroChange()
{
}

void TPedidoNota::TranspChange()
{
    TCliForGeneric* transportadora = GetTransportadora();
    // Only a carrier row sets the own-carrier flag; clearing the carrier leaves the flag as it
    // was.
    if (!transportadora || transportadora->IsEmpty())
        return;
    SetFieldAsBoolean(transportadoraPropria,
                      transportadora->GetFieldAsBoolean(TCliForGeneric::transportadorapropria));
}

void TPedidoNota::PercDescontoChange()
{
    // Only marks the items; beBeforeApply checks the mark before CalculaTotais.
    if (TItemPedidoNota* items = GetItems())
        items->RecalcularTotais = true;
}

void TPedidoNota::PercEncargoFinanChange()
{
    if (TItemPedidoNota* items = GetItems())
        items->RecalcularTotais = true;
}

void TPedidoNota::MarcaRecalculoDespesas()
{
    // On an import operation, freight, insurance and other expenses do not mark the items.
    if (OperacaoFlag(TOperNota::NOTAIMPORTACAO))
        return;
    if (TItemPedidoNota* items = GetItems())
        items->RecalcularTotais = true;
}

void TPedidoNota::VlrFreteChange()
{
    MarcaRecalculoDespesas();
}

void TPedidoNota::VlrSeguroChange()
{
    MarcaRecalculoDespesas();
}

void TPedidoNota::VlrOutrasDespChange()
{
    MarcaRecalculoDespesas();
}

// --- rows

void TPedidoNota::DefaultsInsercao()
{
    SetFieldAsInteger(fk_empresa, EmpresaSessao()->GetFieldAsInteger(TEmpresa::PK_Empresas));
    // The tax dataset is opened empty if needed, and the new tax row is posted so its key exists
    // to store in fk_PedidoNotaImposto.
    if (!m_imposto->Active())
        m_imposto->AbreImpostoPedidoNota(QVariant());
    m_imposto->Append();
    m_imposto->Post();
    SetFieldAsInteger(fk_PedidoNotaImposto, m_imposto->GetFieldAsLargeInt(TPedidoNotaImposto::pk_PedidoNotaImposto));
    SetFieldAsInteger(IndPresenca, 0);
    SetFieldAsBoolean(ConsumidorFinal, false);
}

void TPedidoNota::AtualizaDadosGravacao()
{
    // Only what is missing is filled in; a typed date or time stays.
    const bool semData = IsFieldNull(dataGeracao);
    const bool semHora = GetFieldAsString(horaGeracao).trimmed().isEmpty();
    if (semData || semHora) {
        // One question to the server when both are missing: date and time agree.
        const QDateTime agora = semHora ? GetDefaultConnection()->DATETIME()
                                        : QDateTime(GetDefaultConnection()->DATE(), QTime());
        // The date is stored at midnight and the time as text such as 14:05:09.
        if (semData)
            SetFieldAsDateTime(dataGeracao, QDateTime(agora.date(), QTime()));
        if (semHora)
            SetFieldAsString(horaGeracao, agora.time().toString(QStringLiteral("hh:mm:ss")));
    }

    // Commissions are computed only while validation is on.
    if (!ValidationDisabled() && Hooks.CalculaComissoes)
        Hooks.CalculaComissoes(this);

    // Kind 7 keeps the typed instalments, and any kind but 5 and 7, or no condition, deletes them
    // all. Kind 5 keeps them, but having none refuses the save when the operation creates
    // financial entries.
    TCondPagto* condicao = GetCondPagto();
    const int especial =
        condicao && !condicao->IsEmpty() ? condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) : 0;
    const bool customizavel = especial == kCondPagtoCustomizavel;
    TPedidoNotaCondPagto* parcelas = GetCondPagtoCustom();
    if (especial == kCondPagtoParcelasCustom) {
        // kept as typed
    } else if (!customizavel) {
        if (parcelas->Active()) {
            parcelas->First();
            // The loop ends only when the instalment list is empty.
            while (!parcelas->IsEmpty())
                parcelas->Delete();
        }
    } else if ((!parcelas->Active() || parcelas->IsEmpty()) && OperacaoFlag(TOperNota::geraFinanceiro)) {
        throw EKxError(QStringLiteral("-Vencimento customizável não foi definido!"));
    }

    if (GetFieldAsString(tipoFrete).trimmed().isEmpty())
        SetFieldAsString(tipoFrete, QStringLiteral("9"));
}

void TPedidoNota::DoEvent(quint8 code)
{
    // A header row is never deleted through the object (the processes that own
    // that right remove the family's rows): refused before anything, children
    // included, is removed.
    if (code == beBeforeDelete)
        throw EKxError(QStringLiteral("-Exclusão não permitida!"));
    // The base handling runs before the header's own steps for each event.
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        DefaultsInsercao();
        break;
    case beAfterOpen: {
        m_imposto->AbreImpostoPedidoNota(IsEmpty() ? QVariant() : PKValue());
        if (!IsEmpty())
            m_imposto->LocalizaImposto(FieldOf(fk_PedidoNotaImposto)->Value());
        if (!IsEmpty())
            AplicaTranspObrigatoria();
        break;
    }
    // Closing drops the borrowed objects and the saving flag, so a reopened document reads its
    // related records anew.
    case beAfterClose:
        m_empresaEmprestada.reset();
        m_condPagtoEmprestada.reset();
        m_gravando = false;
        m_cliForEmprestado.clear();
        m_cliForDevolvido = false;
        m_operNotaEmprestada.clear();
        m_imposto->Close();
        break;
    case beBeforePost:
        AtualizaDadosGravacao();
        break;
    case beAfterApply:
        m_gravando = false;
        break;
    case beBeforeApply: {
        // Borrowed objects are dropped and the flag is set before anything is read, so the save
        // takes its company, condition and operation from the transaction copies.
        // AtualizaDadosGravacao runs here and again through beBeforePost when Post is called while
        // editing.
        m_empresaEmprestada.reset();
        m_condPagtoEmprestada.reset();
        m_gravando = true;
        m_cliForEmprestado.clear();
        m_operNotaEmprestada.clear();
        TItemPedidoNota* items = GetItems();
        // The save reads the shared values anew.
        if (items)
            items->EsqueceCacheDocumento();
        AtualizaDadosGravacao();
        if (IsEditing())
            Post();
        // Freight type "2" with the company's own carrier forces a recomputation unless the
        // operation is an import.
        if (GetFieldAsString(tipoFrete) == QLatin1String("2") && GetFieldAsBoolean(transportadoraPropria) &&
            !OperacaoFlag(TOperNota::NOTAIMPORTACAO))
            items->RecalcularTotais = true;
        // Whether online calculation is on or off, totals are recomputed only when the items are
        // marked.
        const bool online = PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::calculoOnLinePedidoNota);
        if (!online || items->RecalcularTotais) {
            if (items->RecalcularTotais)
                CalculaTotais();
        }
        // A header left in edit by the recomputation is posted before the tax row is written.
        if (IsEditing())
            Post();
        // Written once, after the recomputation: within one transaction a row
        // written twice would be inserted twice.
        m_imposto->ApplyUpdates(0);
        break;
    }
    default:
        break;
    }
}

void TPedidoNota::AplicaTranspObrigatoria()
{
    // A new document learns its kind after it is opened: a quotation must
    // never be asked for a carrier, so the kind of the row decides.
    if (GetFieldAsString(tipoDocumento) == QLatin1String("5"))
        return;
    // The carrier becomes required only when the preference asks for it and the field is not
    // already required by its definition.
    TBusinessFieldInfo* transp = FieldInfos()->Find(getFieldName(fk_transp));
    if ((!transp || transp->AllowBlank) &&
        PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::TranspObrigatoria))
        SetRequired(fk_transp);
}

bool TPedidoNota::Validate()
{
    // The carrier rule is applied first so the base validation checks it.
    AplicaTranspObrigatoria();
    TBusiness::Validate();
    // Complements of ICMS or IPI, adjustments and transport documents need no items; any other
    // operation needs an active, non-empty item list.
    const bool dispensaItens = OperacaoFlag(TOperNota::complICMS) || OperacaoFlag(TOperNota::complIPI) ||
                               OperacaoFlag(TOperNota::NFeAjuste) || OperacaoFlag(TOperNota::ConhecimentoTransporte);
    TItemPedidoNota* items = GetItems();
    if (!dispensaItens && (!items || !items->Active() || items->IsEmpty()))
        AddValidationMessage(pk_pedidoNota, QStringLiteral("-Os Itens não foram informados!"));
    // True only when no message was added, the base's messages included.
    return ValidationMessages()->Count() == 0;
}

/*
 * Gathers one client's credit figures for one company and turns them into labelled text rows for a
 * grid. Calcula opens each query through Abre and reads only the first row, using helpers that
 * turn an empty result or a null field into a default value. Linhas formats those figures and
 * derives used and available credit from the struct's own methods. Calcula and Linhas are static;
 * the handle itself only owns a one-field client record, which is created ready for entry and
 * which Cliente and SetCliente read and write.
 */
#include "analisecreditobufferhandle.h"

#include "clientefacade.h"
#include "crecfacade.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "limitecreditohandle.h"
#include "notasaidadao.h"

namespace analisecreditobuffer {

// Each query on a scratch data set of its own, freed whatever happens.
std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
{
    std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
    // The set is opened before it is handed back, so callers read fields at once. When the pointer
    // is a temporary, as in `Decimal(Abre(...).get(), ...)`, it lives until the end of that full
    // expression, so the raw pointer stays valid while Decimal reads it.
    consulta->Open();
    return consulta;
}

// Only the current (first) row is read. An empty result or a null field gives a
// default-constructed TKxDecimal, so a client with no rows leaves that figure at its default
// instead of failing on the field read.
TKxDecimal Decimal(TKxDataSet* consulta, const QString& campo)
{
    if (consulta->IsEmpty())
        return {};
    TKxField* f = consulta->FieldByName(campo);
    return f->IsNull() ? TKxDecimal() : f->AsBCD();
}

// Behaves like Decimal, but for dates: an empty result or a null field gives an invalid QDate,
// which the formatting overload below turns into empty text.
QDate Data(TKxDataSet* consulta, const QString& campo)
{
    if (consulta->IsEmpty())
        return {};
    TKxField* f = consulta->FieldByName(campo);
    return f->IsNull() ? QDate() : f->AsDateTime().date();
}

QString Valor(const TKxDecimal& valor)
{
    // The value goes through double and is shown with thousands grouping and exactly two decimals.
    return FormatByMask(QStringLiteral("###,###,###,##0.00"), valor.ToDouble());
}

QString Data(const QDate& data)
{
    // An invalid date, meaning none was found, leaves the grid cell blank.
    return data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace analisecreditobuffer

// The buffer is an in-memory set with a single integer field, fk_CliFor. CreateDataSet followed by
// Append leaves one record pending insertion, which is the "open and in edit state" record that
// Buffer hands to the look-up.
TAnaliseCreditoBufferHandle::TAnaliseCreditoBufferHandle()
    : m_buffer(std::make_unique<TKxClientDataSet>())
{
    TKxFieldDef campo;
    campo.Name = QStringLiteral("fk_CliFor");
    campo.DataType = ftInteger;
    m_buffer->FieldDefs().append(campo);
    m_buffer->CreateDataSet();
    m_buffer->Append();
}

TAnaliseCreditoBufferHandle::~TAnaliseCreditoBufferHandle() = default;

qint64 TAnaliseCreditoBufferHandle::Cliente() const
{
    TKxField* campo = m_buffer->FieldByName(QStringLiteral("fk_CliFor"));
    return campo->IsNull() ? 0 : campo->AsLargeInt();
}

void TAnaliseCreditoBufferHandle::SetCliente(qint64 cliente)
{
    // Edit is needed only when the record has been posted back to browse state. Straight after
    // construction the record is already pending from Append.
    if (m_buffer->State() == dsBrowse)
        m_buffer->Edit();
    TKxField* campo = m_buffer->FieldByName(QStringLiteral("fk_CliFor"));
    // Zero or a negative key clears the field, so Cliente reads 0 afterwards.
    if (cliente > 0)
        campo->SetAsLargeInt(cliente);
    else
        campo->Clear();
}

TAnaliseCreditoDados TAnaliseCreditoBufferHandle::Calcula(int empresa, qint64 cliente)
{
    using namespace analisecreditobuffer;
    TAnaliseCreditoDados dados;
    {
        // The client's own row gives the limit, the registration date and the payment condition's
        // description. The description is read only when a row exists, because it is read without
        // the empty-set guard that Decimal and Data have.
        auto q = Abre(TClienteFacade::SqlDadosCredito(cliente));
        dados.LimiteCredito = Decimal(q.get(), QStringLiteral("limiteCredito"));
        dados.DataCadastro = Data(q.get(), QStringLiteral("DataCadastro"));
        if (!q->IsEmpty())
            dados.CondicaoPagamento = q->FieldByName(QStringLiteral("descricao"))->AsString();
    }
    // The note-output statements are given the client key as int. The other statements receive the
    // qint64 unchanged.
    dados.TotalEmCarteira =
        Decimal(Abre(TNotaSaidaDAO::SqlTotalEmCarteira(empresa, int(cliente))).get(), QStringLiteral("TOTALEMCARTEIRA"));
    dados.DuplicataEmAberto =
        Decimal(Abre(TCRecFacade::SqlDuplicataEmAberto(empresa, cliente)).get(), QStringLiteral("DUPLICATAEMABERTO"));
    dados.CreditoDisponivelTitulos =
        Decimal(Abre(TCRecFacade::SqlCreditoCliente(empresa, cliente)).get(), QStringLiteral("CREDITODISPONIVEL"));
    dados.TotalChq =
        Decimal(Abre(TLimiteCreditoHandle::SqlChequesRetidos(empresa, cliente)).get(), QStringLiteral("TOTAL"));
    {
        auto q = Abre(TNotaSaidaDAO::SqlUltimaCompra(empresa, int(cliente)));
        dados.DataUltimaCompra = Data(q.get(), QStringLiteral("DataUltimaCompra"));
        dados.ValorUltimaCompra = Decimal(q.get(), QStringLiteral("ValorUltimaCompra"));
    }
    {
        auto q = Abre(TNotaSaidaDAO::SqlMaiorCompra(empresa, int(cliente)));
        dados.DataMaiorCompra = Data(q.get(), QStringLiteral("DataMaiorCompra"));
        dados.ValorMaiorCompra = Decimal(q.get(), QStringLiteral("ValorMaiorCompra"));
    }
    {
        auto q = Abre(TCRecFacade::SqlMediaAtraso(empresa, cliente));
        // This flag tells "no average" apart from an average of zero, which Decimal cannot do
        // because it returns a default value for both.
        dados.TemMediaAtraso = !q->IsEmpty() && !q->FieldByName(QStringLiteral("MEDIAATRASO"))->IsNull();
        dados.MediaAtraso = Decimal(q.get(), QStringLiteral("MEDIAATRASO"));
    }
    dados.DuplicataAVencer =
        Decimal(Abre(TCRecFacade::SqlDuplicataAVencer(empresa, cliente)).get(), QStringLiteral("DUPLICATAAVENCER"));
    return dados;
}

QVector<QPair<QString, QString>> TAnaliseCreditoBufferHandle::Linhas(const TAnaliseCreditoDados& dados)
{
    using analisecreditobuffer::Data;
    using analisecreditobuffer::Valor;
    // Without an average the cell holds only the unit text " dia(s) ", with no number in front of
    // it.
    const QString atraso =
        (dados.TemMediaAtraso ? FormatByMask(QStringLiteral("0.00"), dados.MediaAtraso.ToDouble()) : QString())
        + QStringLiteral(" dia(s) ");
    // Used credit is open titles plus portfolio plus held cheques; available credit is the titles'
    // available credit less those cheques. For example, with 300 open, 200 in portfolio, 50 in
    // cheques and 1000 available on titles, the grid shows 550,00 used and 950,00 available.
    return {
        {QStringLiteral("Cliente Desde"), Data(dados.DataCadastro)},
        {QStringLiteral("Condição Pagamento"), dados.CondicaoPagamento},
        {QStringLiteral("Limite de Crédito"), Valor(dados.LimiteCredito)},
        {QStringLiteral("Crédito Utilizado"), Valor(dados.CreditoUtilizado())},
        {QStringLiteral("Crédito Disponível"), Valor(dados.CreditoDisponivel())},
        {QStringLiteral("Data Última Compra"), Data(dados.DataUltimaCompra)},
        {QStringLiteral("Valor Última Compra"), Valor(dados.ValorUltimaCompra)},
        {QStringLiteral("Data Maior Compra"), Data(dados.DataMaiorCompra)},
        {QStringLiteral("Valor Maior Compra"), Valor(dados.ValorMaiorCompra)},
        {QStringLiteral("Total em Carteira"), Valor(dados.TotalEmCarteira)},
        {QStringLiteral("Média de Atraso"), atraso},
        {QStringLiteral("Total Duplicata em Aberto"), Valor(dados.DuplicataEmAberto)},
        {QStringLiteral("Cheque Terceiro"), Valor(dados.TotalChq)},
        {QStringLiteral("Total Duplicata a Vencer"), Valor(dados.DuplicataAVencer)},
    };
}

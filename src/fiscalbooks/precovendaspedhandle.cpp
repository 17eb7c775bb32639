#include "precovendaspedhandle.h"

#include "precovendasped.h"
#include "precovendaspeddao.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "kxwaitsink.h"

std::function<QString(const QString& pergunta, const QString& proposto)> TPrecoVendaSpedHandle::Pergunta;

namespace {

QDate PrecoPeriodo(const QString& texto)
{
    const QDate data = QDate::fromString(QStringLiteral("01/") + texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("-'%1' não é um período válido (mm/aaaa).").arg(texto.trimmed()));
    return data;
}

} // namespace

TPrecoVendaSpedHandle::TPrecoVendaSpedHandle() = default;

TPrecoVendaSpedHandle::~TPrecoVendaSpedHandle() = default;

void TPrecoVendaSpedHandle::GeraPrecos()
{
    if (!Pergunta)
        return;
    const QDate hoje = QDate::currentDate();
    const QString inicial = Pergunta(QStringLiteral("Informe o periodo Inicial"),
                                     QDate(hoje.year(), 1, 1).toString(QStringLiteral("MM/yyyy")));
    const QString final = Pergunta(QStringLiteral("Informe o periodo Final"), hoje.toString(QStringLiteral("MM/yyyy")));
    const QString produto =
        Pergunta(QStringLiteral("Informe um Produto Especifico, deixe em branco para todos."), QString());
    GeraPrecos(inicial, final, produto);
}

int TPrecoVendaSpedHandle::GeraPrecos(const QString& periodoInicial, const QString& periodoFinal,
                                      const QString& produto)
{
    if (periodoInicial.trimmed().isEmpty() || periodoFinal.trimmed().isEmpty())
        return 0;
    const QDate inicio = PrecoPeriodo(periodoInicial);
    const QDate fim = PrecoPeriodo(periodoFinal);
    if (fim < inicio)
        throw EKxError(QStringLiteral("-O período final não pode ser anterior ao período inicial."));
    AbreProdutos(produto);
    struct TFecha {
        std::unique_ptr<TKxDataSet>& Produtos;
        ~TFecha() { Produtos.reset(); }
    } fecha{m_produtos};

    int meses = 0;
    TPrecoVendaSped preco;
    for (QDate mes = inicio; mes <= fim; mes = mes.addMonths(1)) {
        TKxWaitGuard espera(QStringLiteral("Processando produtos, Mes:") + mes.toString(QStringLiteral("MM/yyyy")),
                            m_produtos->RecordCount());
        kxsql::Grava(GetDefaultConnection(), [&] {
            for (m_produtos->First(); !m_produtos->Eof(); m_produtos->Next()) {
                const QString produtoAtual = m_produtos->Fields(0)->AsString();
                const int existente = TPrecoVendaSpedDao::PrecoExistente(produtoAtual, mes);
                if (existente < 1) {
                    InserePreco(mes);
                } else {
                    preco.LoadByPk(existente);
                    preco.Edit();
                    preco.SetFieldAsString(TPrecoVendaSped::Fk_produto, produtoAtual);
                    preco.SetFieldAsDateTime(TPrecoVendaSped::Data, mes.startOfDay());
                    preco.SetFieldAsFloat(TPrecoVendaSped::Vlr, TPrecoVendaSpedDao::MaiorPrecoVenda(produtoAtual, mes));
                    preco.Post();
                    preco.ApplyUpdates(0);
                }
                KxWaitStep();
            }
        });
        ++meses;
    }
    return meses;
}

void TPrecoVendaSpedHandle::InserePreco(const QDate& mes)
{
    const QString produto = m_produtos->Fields(0)->AsString();
    const double valor = TPrecoVendaSpedDao::MaiorPrecoVenda(produto, mes);
    if (valor <= 0)
        return;
    TPrecoVendaSped preco;
    preco.LoadNew();
    preco.Append();
    preco.SetFieldAsString(TPrecoVendaSped::Fk_produto, produto);
    preco.SetFieldAsDateTime(TPrecoVendaSped::Data, mes.startOfDay());
    preco.SetFieldAsFloat(TPrecoVendaSped::Vlr, valor);
    preco.Post();
    preco.ApplyUpdates(0);
}

void TPrecoVendaSpedHandle::AbreProdutos(const QString& produto)
{
    m_produtos = TPrecoVendaSpedDao::SqlProdutos(produto).CriaQuery();
    m_produtos->Open();
}

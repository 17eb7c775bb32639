#include "atendimentopedidocompraxml.h"

#include "nfexml.h"

#include "clifordao.h"
#include "empresa.h"
#include "kxexception.h"
#include "runtimesession.h"

namespace atendimentopedidocompraxml {

QString Digitos(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
    return digitos;
}

QString ComMascara(const QString& digitos)
{
    if (digitos.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
    if (digitos.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(digitos.mid(0, 3), digitos.mid(3, 3), digitos.mid(6, 3),
                                                  digitos.mid(9, 2));
    return digitos;
}

} // namespace atendimentopedidocompraxml

namespace apx = atendimentopedidocompraxml;

const QString TAtendimentoPedidoCompraXml::MsgOutraEmpresa =
    QStringLiteral("-XML não pertence a essa empresa, verifique.");

QString TAtendimentoPedidoCompraXml::NumeroPedidoXml(const QString& xPed)
{
    const QString numero = xPed.trimmed();
    if (numero.isEmpty())
        return numero;
    return numero.size() >= 6 ? numero : numero.rightJustified(6, QLatin1Char('0'));
}

qint64 TAtendimentoPedidoCompraXml::CliForPorDocumento(const QString& documento)
{
    const QString digitos = apx::Digitos(documento);
    if (digitos.isEmpty())
        return 0;
    const qint64 chave = TCliForDAO::GetCliForPorCPF(digitos);
    return chave > 0 ? chave : TCliForDAO::GetCliForPorCPF(apx::ComMascara(digitos));
}

void TAtendimentoPedidoCompraXml::Limpa()
{
    *this = TAtendimentoPedidoCompraXml();
}

void TAtendimentoPedidoCompraXml::CarregaXml(const QString& arquivo)
{
    CarregaConteudo(TNFeXml::LeArquivo(arquivo).Conteudo());
}

void TAtendimentoPedidoCompraXml::CarregaConteudo(const QByteArray& conteudo)
{
    const TNFeXml xml = TNFeXml::Le(conteudo);
    const QString empresa = apx::Digitos(
        RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ));
    const QString destino = apx::Digitos(xml.CnpjCpf(QStringLiteral("dest")));
    if (destino.isEmpty() || destino != empresa)
        throw EKxError(MsgOutraEmpresa);

    // Everything is read before anything is kept: a fault leaves the last reading.
    TAtendimentoPedidoCompraXml lido;
    lido.Conteudo = conteudo;
    lido.Chave = xml.Chave();
    lido.NumeroNota = QString::number(TNFeXml::Inteiro(xml.Valor(QStringLiteral("ide/nNF"))));
    QString emissao = xml.Valor(QStringLiteral("ide/dhEmi"));
    if (emissao.isEmpty())
        emissao = xml.Valor(QStringLiteral("ide/dEmi"));
    lido.DataEmissao = TNFeXml::Data(emissao);
    lido.Fornecedor = CliForPorDocumento(xml.CnpjCpf(QStringLiteral("emit")));
    for (const TNoXml* det : xml.Itens()) {
        const TNoXml* prod = det->Filho(QStringLiteral("prod"));
        if (!prod)
            continue;
        TItemXml item;
        item.NumeroItem = int(TNFeXml::Inteiro(prod->Valor(QStringLiteral("nItemPed"))));
        item.NumeroPedido = NumeroPedidoXml(prod->Valor(QStringLiteral("xPed")));
        item.Quantidade = TNFeXml::Decimal(prod->Valor(QStringLiteral("qCom")));
        item.Unidade = prod->Valor(QStringLiteral("uCom")).trimmed();
        item.ValorUnitario = TNFeXml::Decimal(prod->Valor(QStringLiteral("vUnCom")));
        lido.Itens.append(item);
    }
    if (!lido.Itens.isEmpty())
        lido.NumeroPedido = lido.Itens.first().NumeroPedido;
    *this = lido;
}

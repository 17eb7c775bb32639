#include "pedidonotahandle.h"

#include "itempedidonota.h"
#include "pedidonota.h"
#include "pedidonotatotais.h"

#include "cooperador.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "wfsql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString g_arquivoLog;

TKxDecimal DecimalDe(const QVariant& valor)
{
    TKxDecimal decimal(0, 4);
    if (!valor.isNull())
        TKxDecimal::TryParse(valor.toString().trimmed(), &decimal);
    return decimal;
}

QString UfEmpresa(TPedidoNota* pedidoNota)
{
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    return empresa && !empresa->IsEmpty() ? empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed() : QString();
}

} // namespace

bool TPedidoNotaHandle::ProdutoAtivoLocal(int operFisica, const QString& produto)
{
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PLE.ATIVO FROM FATOPERFISICAADJ ADJ "
                       "JOIN FATPRODLOCALEST PLE ON PLE.FK_LOCALESTOQUE = ADJ.FK_LOCALESTOQUE "
                       "WHERE ADJ.FK_OPERFISICA = :OPERFISICA AND PLE.FK_PRODUTO = :PRODUTO "
                       "ORDER BY ADJ.PK_OPERFISICAADJ, PLE.PK_PRODLOCALEST"),
        {{QStringLiteral("OPERFISICA"), operFisica}, {QStringLiteral("PRODUTO"), produto}});
    if (linhas.isEmpty())
        return true;
    return !linhas[0][0].isNull() && linhas[0][0].toString().trimmed() == QLatin1String("1");
}

void TPedidoNotaHandle::ValidaProdutosAtivosLocal(TPedidoNota* pedidoNota)
{
    TItemPedidoNota* items = pedidoNota->GetItems();
    if (!items || !items->Active() || items->IsEmpty())
        return;
    if (items->IsEditing())
        items->Post();
    items->PushBookmark();
    try {
        for (items->First(); !items->Eof(); items->Next()) {
            const QString produto = items->GetFieldAsString(TItemPedidoNota::fk_produto);
            if (!ProdutoAtivoLocal(items->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica), produto))
                throw EKxError(QStringLiteral("-O produto ") + produto.trimmed() +
                               QStringLiteral(" está desativado dentro do Local de Estoque."));
        }
    } catch (...) {
        items->PopBookmark();
        throw;
    }
    items->PopBookmark();
}

TKxDecimal TPedidoNotaHandle::PesoEmbalagem(const QString& embalagem, const TKxDecimal& quantidade)
{
    if (embalagem.trimmed().isEmpty())
        return TKxDecimal();
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT PESO, CAPACIDADE FROM FATEMBALAGEM WHERE PK_EMBALAGEM = :EMBALAGEM"),
        {{QStringLiteral("EMBALAGEM"), embalagem}});
    if (linhas.isEmpty())
        return TKxDecimal();
    const TKxDecimal capacidade = DecimalDe(linhas[0][1]);
    if (capacidade <= TKxDecimal())
        return TKxDecimal();
    return RoundDecimals((DecimalDe(linhas[0][0]) * quantidade).Dividido(capacidade, 10), 4);
}

void TPedidoNotaHandle::AliquotasIbpt(TPedidoNota* pedidoNota, bool servico)
{
    TItemPedidoNota* item = pedidoNota->GetItems();
    const QString uf = UfEmpresa(pedidoNota);
    const QString produto = item->GetFieldAsString(TItemPedidoNota::fk_produto);
    // The product's service code is a number; the service code table keys it as text.
    const QString sql = servico
        ? QStringLiteral("SELECT I.ALIQFED, I.ALIQIMPORT, I.ALIQMUN FROM FATPRODUTO P "
                         "JOIN LFCODIGOSERVICO S ON S.PK_CODIGOSERVICO = CAST(P.FK_CODIGOSERVICO AS VARCHAR(10)) "
                         "JOIN IPBTAX I ON I.NCM = S.NBS "
                         "WHERE P.PK_PRODUTO = :PRODUTO AND I.UF = :UF ORDER BY I.PK_IPBTAX")
        : QStringLiteral("SELECT I.ALIQFED, I.ALIQIMPORT, I.ALIQEST FROM FATPRODUTO P "
                         "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                         "JOIN IPBTAX I ON I.NCM = C.CLASSIFICACAO "
                         "WHERE P.PK_PRODUTO = :PRODUTO AND I.UF = :UF ORDER BY I.PK_IPBTAX");
    const QVector<wfsql::TRow> linhas = wfsql::Select(
        GetDefaultConnection(), sql, {{QStringLiteral("PRODUTO"), produto}, {QStringLiteral("UF"), uf}});
    if (linhas.isEmpty())
        return;
    if (!item->IsEditing())
        item->Edit();
    item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxFed, DecimalDe(linhas[0][0]));
    item->SetFieldDecimal(TItemPedidoNota::AliqIpbtaxImport, DecimalDe(linhas[0][1]));
    item->SetFieldDecimal(servico ? TItemPedidoNota::AliqNBS : TItemPedidoNota::AliqIpbtaxEst, DecimalDe(linhas[0][2]));
}

void TPedidoNotaHandle::AliquotasIbptServico(TPedidoNota* pedidoNota)
{
    AliquotasIbpt(pedidoNota, true);
}

void TPedidoNotaHandle::AliquotasIbptProduto(TPedidoNota* pedidoNota)
{
    AliquotasIbpt(pedidoNota, false);
}

QString TPedidoNotaHandle::ArquivoLogDivergencia()
{
    if (!g_arquivoLog.isEmpty())
        return g_arquivoLog;
    const QString pasta = QCoreApplication::applicationDirPath();
    const QFileInfo info(pasta);
    if (!pasta.isEmpty() && info.isDir() && info.isWritable())
        return QDir(pasta).filePath(QStringLiteral("LogNf.txt"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("LogNf.txt"));
}

void TPedidoNotaHandle::SetArquivoLogDivergencia(const QString& arquivo)
{
    g_arquivoLog = arquivo;
}

bool TPedidoNotaHandle::GravaLogDivergencia(TPedidoNota* pedidoNota, const TKxDecimal& totalAnterior)
{
    const TKxDecimal totalAtual = pedidoNota->GetFieldAsDecimal(TPedidoNota::totalGeral);
    const QString anterior = TPedidoNotaTotais::FormataValor(RoundDecimals(totalAnterior, 2));
    const QString atual = TPedidoNotaTotais::FormataValor(RoundDecimals(totalAtual, 2));
    if (anterior == atual)
        return true;
    TCooperador* usuario = GetCooperador();
    const QString linha = QStringLiteral("DtLog: ") +
        QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" NF: ") +
        pedidoNota->GetFieldAsString(TPedidoNota::numero) + QStringLiteral(", PK: ") +
        pedidoNota->PKValue().toString() + QStringLiteral(" ,gerada em: ") +
        pedidoNota->GetFieldAsDateTime(TPedidoNota::dataGeracao).date().toString(QStringLiteral("dd/MM/yyyy")) +
        QStringLiteral(" ,divergencia no Valor Total") + QStringLiteral(" ,Vrl. Original: ") + anterior +
        QStringLiteral(" Vlr. Recalc.: ") + atual + QStringLiteral(" Colaborador: ") +
        (usuario ? usuario->Nome() : QString());
    const QString arquivo = ArquivoLogDivergencia();
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QFile log(arquivo);
    bool gravou = log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    if (gravou) {
        const QByteArray bytes = (linha + QLatin1Char('\n')).toUtf8();
        gravou = log.write(bytes) == bytes.size();
        gravou = log.flush() && gravou;
        log.close();
    }
    if (!gravou)
        Mensagem(QStringLiteral("A Nota apresentou divergencias de valores, mais não conseguiu gerar o log.\r\n"
                                "Verifique seu direito de acesso a pasta do Sistem."));
    return gravou;
}

/*
 * Builds the product file without Executa. GeraArquivo opens the product statement itself, with no
 * index order, no wait box and no message. When there are rows, it runs Escreve without the
 * progress box. CodigoGrupoInventario turns a product's service flag and group into the inventory
 * group code written in field 14.
 */
#include "exportacaosciprodutohandle.h"

#include "exportacaoscidao.h"
#include "kxdataset.h"
#include "sqlcomando.h"

void TExportacaoSCIProdutoHandle::GeraArquivo(const QString& caminho, const QDate& inicio, const QDate& fim)
{
    // Reset here as Executa would, so an empty period leaves Gravou false and no lines.
    m_gravou = false;
    m_linhas.clear();
    m_dados = TExportacaoSCIDAO::SqlProdutos(inicio, fim).CriaQuery();
    m_dados->Open();
    if (m_dados->IsEmpty()) {
        // Returning with the data set dropped writes no file, and any file already at the path
        // stays as it was.
        m_dados.reset();
        return;
    }
    Escreve(caminho, false);
}

QString TExportacaoSCIProdutoHandle::CodigoGrupoInventario(const QString& produtoServico, const QString& grupo)
{
    if (produtoServico.trimmed() == QLatin1String("S"))
        return QStringLiteral("09");
    static const char* const codigos[] = {"04", "03", "01", "02", "06", "00", "08", "07", "05", "10", "99"};
    bool ok = false;
    // An empty group counts as group 1 and as parsed; text that is not a number fails the parse.
    // The service check above is also trimmed, so " S " counts as a service.
    const int g = grupo.trimmed().isEmpty() ? 1 : grupo.trimmed().toInt(&ok);
    if (grupo.trimmed().isEmpty())
        ok = true;
    // Group 1, an empty group, a non-number, zero and anything above 11 all give "04". Otherwise
    // the group picks its code by position, so "3" gives "01" and "11" gives "99".
    if (!ok || g < 1 || g > 11)
        return QStringLiteral("04");
    return QLatin1String(codigos[g - 1]);
}

QString TExportacaoSCIProdutoHandle::MontaLinha()
{
    const QString classificacao = Texto("CLASSIFICACAO");
    TLinhaSCI l;
    l.Texto(Texto("PK_PRODUTO"));                       // 1
    l.Texto(Texto("DESCRICAORED"));                     // 2
    l.Texto(Texto("DESCRICAO"));                        // 3
    l.Texto(classificacao);                             // 4
    l.Texto(Texto("FK_UNIDADEVENDA"));                  // 5
    l.Fixo(QStringLiteral("0"));                        // 6
    l.Texto(QString());                                 // 7
    l.Fixo(QStringLiteral("0"));                        // 8
    l.Texto(QStringLiteral("N"));                       // 9
    l.Fixo(QStringLiteral("1"));                        // 10
    l.Fixo(QStringLiteral("0"));                        // 11
    // Field 12 is the first two characters of the classification, which field 4 writes whole.
    l.Texto(classificacao.left(2));                     // 12
    l.Texto(Texto("FK_CODIGOSERVICO"));                 // 13
    l.Texto(CodigoGrupoInventario(Texto("PRODUTOSERVICO"), Texto("GRUPOINVENTARIO")));  // 14
    l.Texto(QStringLiteral("03"));                      // 15
    l.Texto(QStringLiteral("50"), 2);                   // 16-17
    l.Fixo(QStringLiteral("0"), 3);                     // 18-20
    l.Texto(QStringLiteral("N"), 3);                    // 21-23
    l.Texto(QString(), 4);                              // 24-27
    l.Texto(QStringLiteral("N"));                       // 28
    l.Fixo(QStringLiteral("0"));                        // 29
    l.Texto(QStringLiteral("53"));                      // 30
    l.Texto(QStringLiteral("01"), 2);                   // 31-32
    l.Texto(QString());                                 // 33
    l.Texto(Texto("CODIGOBARRA"));                      // 34
    l.Fixo(QStringLiteral("0"), 2);                     // 35-36
    l.Texto(QString(), 2);                              // 37-38
    l.Fixo(QStringLiteral("0"), 2);                     // 39-40
    return l.Fecha();
}

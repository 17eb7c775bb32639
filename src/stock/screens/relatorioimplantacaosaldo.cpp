/*
 * Writes an HTML listing of the balance implantations dated within a period. The DAO's query is
 * opened, its columns get titles and the quantity and value masks, and THtmlHandle turns it into
 * the report file. The file's place is chosen by ArquivoImplantacaoSaldo.
 */
#include "relatorioimplantacaosaldo.h"

#include "estoquedao.h"
#include "htmlhandle.h"

#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace RelatorioImplantacaoSaldoImpl {

const QString NomeArquivo = QStringLiteral("ImpSaldo.html");

// Sets a column's title, and its display format only when a mask is given; columns without a mask
// keep their default format.
void Titula(TKxDataSet* query, const char* coluna, const QString& titulo, const QString& mascara = QString())
{
    TKxField* campo = query->FieldByName(QString::fromLatin1(coluna));
    campo->DisplayLabel = titulo;
    if (!mascara.isEmpty())
        campo->DisplayFormat = mascara;
}

} // namespace RelatorioImplantacaoSaldoImpl

// An empty program folder means the executable's folder. When that folder is not a writable
// directory, the data folder is used instead, AppDataLocation when none is given. The data folder
// is created if missing, and failing to create it throws EKxError.
QString ArquivoImplantacaoSaldo(const QString& pastaPrograma, const QString& pastaDados)
{
    using RelatorioImplantacaoSaldoImpl::NomeArquivo;
    const QString programa = pastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : pastaPrograma;
    const QFileInfo info(programa);
    if (!programa.isEmpty() && info.isDir() && info.isWritable())
        return QDir(programa).filePath(NomeArquivo);
    const QString dados =
        pastaDados.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : pastaDados;
    if (!QDir().mkpath(dados))
        throw EKxError(QStringLiteral("Não foi possível criar a pasta ") + dados);
    return QDir(dados).filePath(NomeArquivo);
}

QString RelatorioImplantacaoSaldo(const QDate& dataDe, const QDate& dataAte, const QString& pastaPrograma,
                                  const QString& pastaDados)
{
    using RelatorioImplantacaoSaldoImpl::Titula;
    // The query is held by unique_ptr, so it is released when the function returns or throws.
    std::unique_ptr<TKxDataSet> query = TEstoqueDAO::SQLImplantacaoSaldo(dataDe, dataAte).CriaQuery();
    query->Open();
    Titula(query.get(), "DATA", QStringLiteral("Data"));
    Titula(query.get(), "FK_PRODUTO", QStringLiteral("Cód. Produto"));
    Titula(query.get(), "DESCRICAO", QStringLiteral("Descrição"));
    Titula(query.get(), "FK_UNIDADEFISICA", QStringLiteral("UN"));
    Titula(query.get(), "QTDEENTREGUE", QStringLiteral("Quantidade"), QuantityMask());
    Titula(query.get(), "UNITARIO", QStringLiteral("Vlr. Unitario"), ValueMask());

    THtmlHandle html;
    html.BuildReport(query.get(), QStringLiteral("Relatório de Implantação de Saldo."));
    // The path is resolved only after the report is built, so a folder that cannot be created
    // throws with the built report discarded.
    const QString arquivo = ArquivoImplantacaoSaldo(pastaPrograma, pastaDados);
    html.SaveToFile(arquivo);
    return arquivo;
}

/*
 * Maps the vehicle model register onto table VeiculosModelos and keeps each model's picture as a
 * file named by its brand and model keys. PastaImagens picks and creates the folder, and
 * SetPastaImagens overrides that choice for the whole process. ArquivoImagem builds the file path
 * from the folder, and CopiaImagem writes a picture there through a temporary file and a rename.
 */
#include "veiculosmodelos.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace veiculosmodelos {

QString& PastaFixa()
{
    // One folder shared by every caller in the process; empty means the folder is chosen by the
    // rule in PastaImagens.
    static QString pasta;
    return pasta;
}

bool PodeGravar(const QString& caminho)
{
    const QFileInfo info(caminho);
    // A path that does not exist, or is a file, fails.
    return info.isDir() && info.isWritable();
}

}  // namespace veiculosmodelos

TVeiculosModelos::TVeiculosModelos(QObject* owner)
    : TBusiness(owner)
{
}

TVeiculosModelos::~TVeiculosModelos() = default;

void TVeiculosModelos::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("VeiculosModelos"));
    info->KeyField = QStringLiteral("pk_VeiculosModelos");
    info->GenerateKey = true;
    AddFields({QStringLiteral("PK_veiculosModelos"), QStringLiteral("Modelo"), QStringLiteral("fk_marca")});
}

void TVeiculosModelos::SetPastaImagens(const QString& pasta)
{
    veiculosmodelos::PastaFixa() = pasta;
}

QString TVeiculosModelos::PastaImagens()
{
    using veiculosmodelos::PodeGravar;
    QString pasta = veiculosmodelos::PastaFixa();
    if (pasta.isEmpty()) {
        const QString programa = QCoreApplication::applicationDirPath();
        const QString aoLado = QDir(programa).filePath(QStringLiteral("Imagens"));
        // Beside the executable when Imagens is writable, or when it is absent and the
        // executable's folder is writable so it can be made; an Imagens that exists but is
        // read-only, or is a file, sends the pictures to the data folder.
        if (PodeGravar(aoLado) || (!QFileInfo::exists(aoLado) && PodeGravar(programa)))
            pasta = aoLado;
        else
            pasta = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                        .filePath(QStringLiteral("Imagens"));
    }
    // mkpath also succeeds for a folder that already exists, so this runs on every call and fails
    // only when the folder cannot be made.
    if (!QDir().mkpath(pasta))
        throw EKxError(QStringLiteral("-Não foi possível criar a pasta ") + QDir::toNativeSeparators(pasta));
    return pasta;
}

QString TVeiculosModelos::ArquivoImagem(qint64 marca, qint64 modelo)
{
    // Example: brand 3 and model 12 give 3_12.bmp in the pictures folder, which PastaImagens
    // creates when needed.
    return QDir(PastaImagens()).filePath(QString::number(marca) + QLatin1Char('_') + QString::number(modelo)
                                         + QStringLiteral(".bmp"));
}

QString TVeiculosModelos::CopiaImagem(const QString& origem, qint64 marca, qint64 modelo)
{
    const QString destino = ArquivoImagem(marca, modelo);
    const QString falha = QStringLiteral("-Não foi possível copiar a imagem para ") + QDir::toNativeSeparators(destino);
    if (!QFileInfo(origem).isFile())
        throw EKxError(QStringLiteral("-O arquivo ") + QDir::toNativeSeparators(origem) + QStringLiteral(" não existe!"));
    // A failed copy never leaves half a picture under the model's name.
    const QString temporario = destino + QStringLiteral(".tmp");
    // A temporary file left by an earlier failure would make the copy fail, since QFile::copy does
    // not overwrite.
    QFile::remove(temporario);
    if (!QFile::copy(origem, temporario))
        throw EKxError(falha);
    // The old picture goes first because QFile::rename fails when the target exists.
    QFile::remove(destino);
    if (!QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        throw EKxError(falha);
    }
    return destino;
}

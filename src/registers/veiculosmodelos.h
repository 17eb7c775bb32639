#pragma once

#include "business.h"

#include <QString>

// A vehicle model of one brand. Its picture is a bitmap in the pictures folder
// named after the brand and the model ("3_12.bmp"); the database keeps no
// reference to it.
class TVeiculosModelos : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_veiculosModelos = 1,
        Modelo,
        fk_marca,
    };

    Q_INVOKABLE explicit TVeiculosModelos(QObject* owner = nullptr);
    ~TVeiculosModelos() override;

    // The folder of the model pictures: "Imagens" beside the executable when
    // that folder (or, while it does not exist, the executable's own) can be
    // written, otherwise "Imagens" in the user's data folder; created when
    // missing. Refused ("-" message) when it cannot be created.
    static QString PastaImagens();
    // Tests point the folder elsewhere; empty restores the rule above.
    static void SetPastaImagens(const QString& pasta);
    // The picture file of a model.
    static QString ArquivoImagem(qint64 marca, qint64 modelo);
    // Copies a chosen picture over the model's picture file, written under a
    // temporary name first; refused ("-" message) when the copy fails.
    // Answers the picture file.
    static QString CopiaImagem(const QString& origem, qint64 marca, qint64 modelo);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

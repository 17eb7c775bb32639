#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TRegFci;

// The FCI file of a registration (pipe-delimited UTF-8 lines 0000 to 9999,
// CR LF) and the authority's return file, whose lines 5020 bring each
// product's FCI number.
class TFciHandle final {
public:
    // The file dialogs (save when true); an empty name means cancelled. The
    // screens give the real dialogs; without them no name is chosen.
    static std::function<QString(bool salvar)> Dialogo;
    static QString GetNomeArquivoSalvar();
    static QString GetNomeArquivoAbrir();

    // Asks the name and writes the registration as it stands in the object.
    static void GeraArquivo(TRegFci* regFci);
    static void GeraArquivo(TRegFci* regFci, const QString& arquivo);
    // The lines of the file, without line ends.
    static QStringList Linhas(TRegFci* regFci);

    // Asks the name and stores the FCI numbers of the registration's products;
    // the number of lines skipped for having fewer than nine fields.
    static int ImportaRetorno(TRegFci* regFci);
    static int ImportaRetorno(TRegFci* regFci, const QString& arquivo);

    static QString GeraRegistro0000();
    static QString GeraRegistro0001();
    static QString GeraRegistro0010();
    static QString GeraRegistro0990();
    static QString GeraRegistro5001();
    // The line of the registration's current product line.
    static QString GeraRegistro5020(TRegFci* regFci);
    static QString GeraRegistro5990(int linhas);
};

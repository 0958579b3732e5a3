#pragma once

// When a listed file is fetched.
enum class TWQDownloadType
{
    tdSempreBaixar,      // every time the list runs
    tdBaixarInexistente, // only while the destination file does not exist
};
